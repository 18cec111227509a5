# The delivered query model: written at build time from the source tables of this folder by a
# small tool, built into the reports library with its version beside it, and installed into the
# program's reports folder.
set(model_dir ${CMAKE_CURRENT_LIST_DIR})
set(model_out ${CMAKE_CURRENT_BINARY_DIR}/querymodel)
add_executable(talvora_dbstruct ${model_dir}/DeliveredModelTool.cpp)
target_link_libraries(talvora_dbstruct PRIVATE talvora_querypanel)
talvora_warnings(talvora_dbstruct)
file(GLOB model_sources CONFIGURE_DEPENDS ${model_dir}/*.tsv ${model_dir}/*.sql)
add_custom_command(
    OUTPUT ${model_out}/dbstruct.dbs ${model_out}/dbstruct.dbs.version
    COMMAND ${CMAKE_COMMAND} -E make_directory ${model_out}
    COMMAND talvora_dbstruct ${model_dir} ${model_out}/dbstruct.dbs
    COMMAND ${CMAKE_COMMAND} -E copy ${model_dir}/dbstruct.dbs.version ${model_out}/
    DEPENDS talvora_dbstruct ${model_sources} ${model_dir}/dbstruct.dbs.version
    COMMENT "Writing the delivered query model")
qt_add_resources(talvora_reports querymodel PREFIX /querymodel BASE ${model_out}
    FILES ${model_out}/dbstruct.dbs ${model_out}/dbstruct.dbs.version)
target_link_libraries(talvora_reports PUBLIC talvora_querypanel)
install(FILES ${model_out}/dbstruct.dbs ${model_out}/dbstruct.dbs.version DESTINATION reports)
