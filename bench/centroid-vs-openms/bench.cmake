# OpenMS is only this benchmark's peer, never a dependency of ventrel: bench/centroid-vs-openms/run.sh
# installs it (Debian's libopenms-dev and libboost-dev) and configures again. Without it the target is
# left out of the default build.
ventrel_link_modules(${VENTREL_BENCH_TARGET} processing)

# Debian's libopenms-dev puts its generated headers (OpenMS/config.h and its neighbours) under a path of
# the machine it was built on, and its CMake package points into that machine's build tree. Small
# forwarding headers in our build tree let the usual #include <OpenMS/config.h> find them.
file(GLOB_RECURSE openms_config_header "/usr/include/OpenMS/build/*config.h")
list(FILTER openms_config_header INCLUDE REGEX "/src/openms/config\\.h$")
find_library(OPENMS_LIBRARY OpenMS)
if(openms_config_header AND OPENMS_LIBRARY AND EXISTS "/usr/include/boost/version.hpp")
  list(GET openms_config_header 0 first_header)
  get_filename_component(openms_generated_dir "${first_header}" DIRECTORY)
  set(shim_dir "${CMAKE_BINARY_DIR}/openms-headers")
  file(GLOB generated_headers "${openms_generated_dir}/*.h")
  foreach(header ${generated_headers})
    get_filename_component(name "${header}" NAME)
    file(WRITE "${shim_dir}/OpenMS/${name}" "#include \"${header}\"\n")
  endforeach()
  target_include_directories(${VENTREL_BENCH_TARGET} PRIVATE "${shim_dir}")
  target_link_libraries(${VENTREL_BENCH_TARGET} PRIVATE ${OPENMS_LIBRARY} Qt5::Core)
else()
  set_target_properties(${VENTREL_BENCH_TARGET} PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
