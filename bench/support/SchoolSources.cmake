# Writes OUTPUT, a header for the school cache: one hash of the files that decide what a large
# school's file holds (FILES, separated by "|", named relative to ROOT) and the cache's folder
# (FOLDER). The header is only touched when it changes, so that nothing is compiled again for
# nothing.
string(REPLACE "|" ";" files "${FILES}")
set(listing "")
foreach(file IN LISTS files)
    file(SHA256 "${file}" hash)
    file(RELATIVE_PATH name "${ROOT}" "${file}")
    string(APPEND listing "${name} ${hash}\n")
endforeach()
string(SHA256 sources "${listing}")
file(WRITE "${OUTPUT}.new"
     "// Written by bench/support/SchoolSources.cmake.\n"
     "#pragma once\n\n"
     "namespace SchoolSources {\n\n"
     "// Of the generator's and the schema's files, as built.\n"
     "inline constexpr char kHash[] = \"${sources}\";\n"
     "inline constexpr char kCacheFolder[] = R\"(${FOLDER})\";\n\n"
     "} // namespace SchoolSources\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
