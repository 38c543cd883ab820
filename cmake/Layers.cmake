# The uploader's layers, one static library each: platform (the operating-system calls), package and
# client (on platform and vrk), app (on all of them); main() is the program's own. The libraries are
# vantorel_<layer>, linked by their names vantorel::<layer> (a target may not be called "package"
# where CPack makes the package). A layer sees the
# headers of the layers it links and no others: its include folder in the build tree,
# layer-include/<layer>/, holds one link, <layer> -> the layer's source folder, and reaches a higher
# layer only by linking it. So an include of a higher layer ("app/..." in client/) fails to compile,
# and vrk, whose include path holds only vrk-include/ and include/, sees none of them.
set(VANTOREL_LAYERS platform package client app)
set(VANTOREL_LAYER_INCLUDE_DIR ${PROJECT_BINARY_DIR}/layer-include)
foreach(layer ${VANTOREL_LAYERS})
  file(MAKE_DIRECTORY ${VANTOREL_LAYER_INCLUDE_DIR}/${layer})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${VANTOREL_LAYER_INCLUDE_DIR}/${layer}/${layer} SYMBOLIC)
endforeach()

# vantorel_layer_sources(LAYER VARIABLE): every .cpp of the layer's folder for this system. platform/
# holds one body of each operating-system piece per system (Foo_POSIX.cpp and Foo_WIN32.cpp); the
# program's main() is not part of app.
function(vantorel_layer_sources layer variable)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${layer}/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "/platform/[^/]*_POSIX\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "/platform/[^/]*_WIN32\\.cpp$")
  endif()
  list(FILTER sources EXCLUDE REGEX "/app/main\\.cpp$")
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# vantorel_add_layer_library(LAYER SUFFIX [COMPILE_OPTIONS...]): the static library of one layer,
# vantorel_<layer><suffix>, with the layer's include folder; without a suffix also vantorel::<layer>.
function(vantorel_add_layer_library layer suffix)
  vantorel_layer_sources(${layer} sources)
  if(NOT VANTOREL_BUILD_UPLOADER)
    # Without the uploader there is no OpenSSL: its trust store piece is the uploader's alone.
    list(FILTER sources EXCLUDE REGEX "/platform/SystemCertificates[^/]*\\.cpp$")
  endif()
  add_library(vantorel_${layer}${suffix} STATIC ${sources})
  if(NOT suffix)
    add_library(vantorel::${layer} ALIAS vantorel_${layer})
  endif()
  target_include_directories(vantorel_${layer}${suffix} PUBLIC ${VANTOREL_LAYER_INCLUDE_DIR}/${layer})
  target_compile_options(vantorel_${layer}${suffix} PRIVATE ${ARGN})
endfunction()

# vantorel_add_platform([SUFFIX suffix] VRK target [COMPILE_OPTIONS options...]): the platform layer
# alone, on the vrk library VRK. It uses no POCO, so vrktool links it too, also in a build without
# the uploader (VANTOREL_BUILD_UPLOADER=OFF, no OpenSSL either: the system certificates are left out).
function(vantorel_add_platform)
  cmake_parse_arguments(ARG "" "SUFFIX;VRK" "COMPILE_OPTIONS" ${ARGN})
  set(platform vantorel_platform${ARG_SUFFIX})
  vantorel_add_layer_library(platform "${ARG_SUFFIX}" ${ARG_COMPILE_OPTIONS})
  target_link_libraries(${platform} PRIVATE ${ARG_VRK} Threads::Threads)
  if(VANTOREL_BUILD_UPLOADER)
    # platform/SystemCertificates.h names OpenSSL's certificate store.
    target_link_libraries(${platform} PUBLIC OpenSSL::Crypto PRIVATE OpenSSL::SSL)
  endif()
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_libraries(${platform} PRIVATE rt)
  endif()
  if(WIN32)
    # Sockets and the resolver (ws2_32); the user's system proxy setting (SystemProxy_WIN32.cpp).
    target_link_libraries(${platform} PRIVATE ws2_32 winhttp)
  endif()
endfunction()

# vantorel_add_layers([SUFFIX suffix] VRK target [COMPILE_OPTIONS options...]): the four layer
# libraries, named vantorel_<layer><suffix>, on the vrk library VRK; without a suffix also
# vantorel::<layer>. The fuzz build makes a second, instrumented set (suffix _fuzz, on vrk_fuzz).
# Public links are those a layer's headers need (tests/layers checks that each header compiles with
# them alone); everything else is private.
function(vantorel_add_layers)
  cmake_parse_arguments(ARG "" "SUFFIX;VRK" "COMPILE_OPTIONS" ${ARGN})
  set(s "${ARG_SUFFIX}")
  set(platform vantorel_platform${s})
  set(package vantorel_package${s})
  set(client vantorel_client${s})
  set(app vantorel_app${s})
  vantorel_add_platform(SUFFIX "${s}" VRK ${ARG_VRK} COMPILE_OPTIONS ${ARG_COMPILE_OPTIONS})
  foreach(layer package client app)
    vantorel_add_layer_library(${layer} "${s}" ${ARG_COMPILE_OPTIONS})
  endforeach()

  # package/'s headers include platform/'s Status and Result, and otherwise the standard library only.
  target_link_libraries(${package} PUBLIC ${platform} PRIVATE ${ARG_VRK} Poco::Zip Poco::JSON Poco::Foundation
                        ZLIB::ZLIB)

  # client/'s headers include platform/ and name POCO's HTTP, JSON and logging types and OpenSSL's.
  target_link_libraries(${client} PUBLIC ${platform} Poco::NetSSL Poco::Net Poco::JSON Poco::Foundation
                        OpenSSL::SSL OpenSSL::Crypto PRIVATE ${ARG_VRK} Poco::Crypto Threads::Threads)

  # app/'s headers include client/ and platform/; package/ and vrk are used by its sources only.
  target_link_libraries(${app} PUBLIC ${client} ${platform} Poco::JSON Poco::Foundation
                        PRIVATE ${package} ${ARG_VRK} Poco::Util Poco::Zip Threads::Threads)
endfunction()

# vantorel_included_layers(SOURCE VARIABLE): the layers whose headers SOURCE includes (a test, bench
# or fuzz program that links what it includes). The source becomes a configure dependency, so a
# changed include is seen.
function(vantorel_included_layers source variable)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  set(layers)
  foreach(layer ${VANTOREL_LAYERS})
    file(STRINGS ${source} includes REGEX "^#include \"${layer}/")
    if(includes)
      list(APPEND layers ${layer})
    endif()
  endforeach()
  set(${variable} ${layers} PARENT_SCOPE)
endfunction()
