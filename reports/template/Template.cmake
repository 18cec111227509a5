# The template database of every output database: made at build time from its script, built
# into the reports library and installed beside the program.
find_program(TALVORA_SQLITE3 sqlite3 REQUIRED)
set(template_dir ${CMAKE_CURRENT_LIST_DIR})
set(template_out ${CMAKE_CURRENT_BINARY_DIR}/outputtemplate)
add_custom_command(
    OUTPUT ${template_out}/template.kve
    COMMAND ${CMAKE_COMMAND} -E make_directory ${template_out}
    COMMAND ${CMAKE_COMMAND} -E remove -f ${template_out}/template.kve
    COMMAND ${TALVORA_SQLITE3} -bail ${template_out}/template.kve ".read ${template_dir}/template.sql"
    DEPENDS ${template_dir}/template.sql
    COMMENT "Making the template database")
qt_add_resources(talvora_reports outputtemplate PREFIX /outputtemplate BASE ${template_out}
    FILES ${template_out}/template.kve)
install(FILES ${template_out}/template.kve DESTINATION .)
