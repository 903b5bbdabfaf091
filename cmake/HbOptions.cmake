# One interface target carries the language standard, the warnings and the hardening flags;
# every target of the project links it.
add_library(hb_options INTERFACE)
target_compile_features(hb_options INTERFACE cxx_std_20)
target_include_directories(hb_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(hb_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-qual -Wformat=2
  -fstack-protector-strong -fstack-clash-protection)
target_compile_definitions(hb_options INTERFACE
  QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2> _GLIBCXX_ASSERTIONS)
target_link_options(hb_options INTERFACE -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
if(HB_WERROR)
  target_compile_options(hb_options INTERFACE -Werror)
endif()
if(HB_SANITIZE)
  target_compile_options(hb_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(hb_options INTERFACE -fsanitize=address,undefined)
endif()
if(HB_TSAN)
  if(HB_SANITIZE)
    message(FATAL_ERROR "HB_TSAN and HB_SANITIZE cannot be combined")
  endif()
  target_compile_options(hb_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(hb_options INTERFACE -fsanitize=thread)
endif()

# hb_library(<name> <sources>...): a static library of the project.
function(hb_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC hb_options)
endfunction()
