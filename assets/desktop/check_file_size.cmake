# cmake -DFILE=<path> -DBYTES=<n> -DWHAT=<text> -P check_file_size.cmake
# Fails the build when a generated file is not exactly the size it must be.
file(SIZE "${FILE}" size)
if(NOT size EQUAL BYTES)
  file(REMOVE "${FILE}")
  message(FATAL_ERROR "${WHAT}: ${FILE} has ${size} bytes, not ${BYTES}")
endif()
