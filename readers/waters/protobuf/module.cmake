# The spectrum messages are compiled from spectrum3.proto at build time; the generated classes are
# included as "readers/waters/protobuf/spectrum3.pb.h".
set(proto_source "${CMAKE_CURRENT_LIST_DIR}/spectrum3.proto")
set(proto_root "${CMAKE_BINARY_DIR}/generated")
set(proto_out "${proto_root}/readers/waters/protobuf")
add_custom_command(
  OUTPUT "${proto_out}/spectrum3.pb.cc" "${proto_out}/spectrum3.pb.h"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${proto_out}"
  COMMAND ${PROTOC_EXECUTABLE} --cpp_out=${proto_out} --proto_path=${CMAKE_CURRENT_LIST_DIR} ${proto_source}
  DEPENDS "${proto_source}"
  COMMENT "Compiling spectrum3.proto")
# Generated code is not ours to keep warning-free.
set_source_files_properties("${proto_out}/spectrum3.pb.cc" "${proto_out}/spectrum3.pb.h"
                            PROPERTIES GENERATED TRUE SKIP_AUTOMOC TRUE COMPILE_OPTIONS "-w")
target_sources(${VENTREL_MODULE_TARGET} PRIVATE "${proto_out}/spectrum3.pb.cc" "${proto_out}/spectrum3.pb.h")
target_include_directories(${VENTREL_MODULE_TARGET} PUBLIC "${proto_root}")
