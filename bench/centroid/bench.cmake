# Centroiding needs only the processing module (and what it uses).
ventrel_link_modules(${VENTREL_BENCH_TARGET} processing)
