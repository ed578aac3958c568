# The decoder lives in the vemo module; nothing else is measured.
ventrel_link_modules(${VENTREL_BENCH_TARGET} vemo)
