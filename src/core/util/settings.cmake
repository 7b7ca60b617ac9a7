# The settings that the build bakes into the client core: the API roots of the three environments,
# the web-page host and the two 32-character values shared with the server. None is kept in the
# repository; the environment variables of the same names override them at run time.
set(PELMORA_API_ROOT "" CACHE STRING "API server of the production environment: scheme, host and port, no path")
set(PELMORA_API_ROOT_STAGE "" CACHE STRING "API server of the staging environment")
set(PELMORA_API_ROOT_DEV "" CACHE STRING "API server of the development environment")
set(PELMORA_WEB_ROOT "" CACHE STRING "Host of the user agreement and privacy pages: scheme, host and port")
set(PELMORA_PRIVATE_KEY "" CACHE STRING "32 letters and digits shared with the server")
set(PELMORA_DEVICE_CODE "" CACHE STRING "32 letters and digits shared with the server")
mark_as_advanced(PELMORA_PRIVATE_KEY PELMORA_DEVICE_CODE)

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${PROJECT_BINARY_DIR}/generated/core/util/build_settings.h @ONLY)
target_include_directories(core PRIVATE ${PROJECT_BINARY_DIR}/generated)
