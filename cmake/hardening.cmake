# Debian's hardening flags for every binary of the build, read from dpkg-buildflags with all of
# its hardening features on: the strong stack protector, fortified libc calls, read-only
# relocations bound at load (relro, now) and position-independent executables. Debian 12's dpkg
# does not yet name stack-clash protection and control-flow protection (CET), which its compiler
# has; those two are added here when dpkg-buildflags leaves them out.
#
# A binary is marked as fit for CET only when every object in it is, and Debian 12's C library
# ships its start files (crt1.o, crti.o, crtn.o) unmarked. All of our own code is compiled with
# -fcf-protection, so the linker is told to mark the binaries.
#
# The build type keeps its own debug and optimisation levels. The sanitizer and fuzzing builds go
# without: their runtimes do the checking that fortified calls would, and a debug build does not
# optimise, which fortification needs.
if(VEQ_SANITIZE OR VEQ_FUZZ)
  return()
endif()

find_program(VEQ_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

function(veq_dpkg_buildflags name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${VEQ_DPKG_BUILDFLAGS} --get ${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9sgz]?)$")
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    list(FILTER flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
  endif()
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

veq_dpkg_buildflags(CPPFLAGS _veq_cppflags)
veq_dpkg_buildflags(CFLAGS _veq_cflags)
veq_dpkg_buildflags(CXXFLAGS _veq_cxxflags)
veq_dpkg_buildflags(LDFLAGS _veq_ldflags)
foreach(flag -fstack-clash-protection -fcf-protection)
  foreach(language c cxx)
    if(NOT flag IN_LIST _veq_${language}flags)
      list(APPEND _veq_${language}flags ${flag})
    endif()
  endforeach()
endforeach()
list(APPEND _veq_ldflags -Wl,-z,ibt -Wl,-z,shstk)

list(JOIN _veq_cppflags " " _veq_cppflags)
list(JOIN _veq_cflags " " _veq_cflags)
list(JOIN _veq_cxxflags " " _veq_cxxflags)
list(JOIN _veq_ldflags " " _veq_ldflags)
string(APPEND CMAKE_C_FLAGS " ${_veq_cppflags} ${_veq_cflags}")
string(APPEND CMAKE_CXX_FLAGS " ${_veq_cppflags} ${_veq_cxxflags}")
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${_veq_ldflags}")
endforeach()
message(STATUS "Hardening: ${_veq_cppflags} ${_veq_cxxflags} ${_veq_ldflags}")
