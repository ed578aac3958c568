# VENTREL_SANITIZE=ON builds everything (program, tools, tests) with AddressSanitizer and
# UndefinedBehaviorSanitizer. Every report stops the program, so a report fails the test that caused
# it instead of scrolling past in a log. scripts/sanitize.sh configures such a build and runs the suite.
option(VENTREL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VENTREL_SANITIZE)
  # -O1 keeps the instrumented suite fast enough to run in CI; frame pointers give whole stacks.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=address,undefined)
endif()
