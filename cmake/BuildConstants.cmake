# The one set of names and version the program's version block, the Linux host and the
# application's storage folder all take. CompanyName and ProductName name the per-user
# storage folder, so they never change.
set(CORVANI_COMPANY_NAME "Moltrix Group")
set(CORVANI_PRODUCT_NAME "Corvani OS")
set(CORVANI_VERSION 9.0.8)

# corvani/BuildConstants.h in <build>/generated, for C, C++ and resource scripts alike.
function(corvani_write_build_constants)
  string(REPLACE "." ";" parts ${CORVANI_VERSION})
  list(GET parts 0 CORVANI_VERSION_MAJOR)
  list(GET parts 1 CORVANI_VERSION_MINOR)
  list(GET parts 2 CORVANI_VERSION_PATCH)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/BuildConstants.h.in
    ${CMAKE_BINARY_DIR}/generated/corvani/BuildConstants.h @ONLY)
endfunction()
