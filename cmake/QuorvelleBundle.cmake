# quorvelle_bundle: lays out a package folder after its library is built.
#
#   quorvelle_bundle(<bundle target>
#     NAME <Name.plugin | Name.bundle>
#     IDENTIFIER <reverse-DNS identifier>
#     LIBRARY <shared library or module target>
#     DESTINATION <folder that receives the package>
#     [VERSION <version>]               # CFBundleVersion; default: PROJECT_VERSION
#     [RESOURCES <files or folders>...] # copied into Contents/Resources/ under their own name
#     [RESOURCE_FOLDERS <folders>...]   # the same for folders made by the build, which do not
#                                       # exist yet when the project is configured
#     [LIBRARIES <shared library targets>...]  # copied beside the library, found via $ORIGIN
#     [INFO <key> <value> ...]          # further string keys for Info.plist
#     [DEPENDS <targets>...])           # built before the package is laid out: a nested
#                                       # package whose DESTINATION is inside this one, or
#                                       # the target that generates a RESOURCES file
#
# Produces, on every build of <bundle target> (part of ALL):
#
#   <DESTINATION>/<NAME>/Contents/Info.plist
#   <DESTINATION>/<NAME>/Contents/Linux/<library file name>
#   <DESTINATION>/<NAME>/Contents/Resources/...
#
# and sets the target property QUORVELLE_BUNDLE_DIR and the variable <bundle target>_BUNDLE_DIR
# (in the caller's scope) to <DESTINATION>/<NAME>, so a nested package can be placed with
# DESTINATION ${<outer>_BUNDLE_DIR}/Contents/Resources. Files are copied only when they
# changed; a folder given in RESOURCES is replaced as a whole; nothing else already in the
# package is deleted.

function(_quorvelle_bundle_xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(quorvelle_bundle target)
  cmake_parse_arguments(B "" "NAME;IDENTIFIER;LIBRARY;DESTINATION;VERSION"
    "RESOURCES;RESOURCE_FOLDERS;LIBRARIES;INFO;DEPENDS" ${ARGN})
  foreach(required NAME IDENTIFIER LIBRARY DESTINATION)
    if(NOT B_${required})
      message(FATAL_ERROR "quorvelle_bundle(${target}): ${required} is required")
    endif()
  endforeach()
  if(NOT B_NAME MATCHES "^[^/]+\\.(plugin|bundle)$")
    message(FATAL_ERROR "quorvelle_bundle(${target}): NAME must be Name.plugin or Name.bundle, got '${B_NAME}'")
  endif()
  if(NOT TARGET ${B_LIBRARY})
    message(FATAL_ERROR "quorvelle_bundle(${target}): LIBRARY '${B_LIBRARY}' is not a target")
  endif()
  list(LENGTH B_INFO info_length)
  math(EXPR info_odd "${info_length} % 2")
  if(info_odd)
    message(FATAL_ERROR "quorvelle_bundle(${target}): INFO takes key/value pairs")
  endif()
  if(NOT B_VERSION)
    set(B_VERSION "${PROJECT_VERSION}")
  endif()
  string(REGEX REPLACE "\\.(plugin|bundle)$" "" bundle_name "${B_NAME}")
  set(package_type "BNDL")

  set(keys CFBundleDevelopmentRegion CFBundleExecutable CFBundleIdentifier
    CFBundleInfoDictionaryVersion CFBundleName CFBundlePackageType CFBundleShortVersionString
    CFBundleVersion)
  set(values en "$<TARGET_FILE_NAME:${B_LIBRARY}>" "${B_IDENTIFIER}" "6.0" "${bundle_name}"
    "${package_type}" "${B_VERSION}" "${B_VERSION}")
  set(i 0)
  while(i LESS info_length)
    list(GET B_INFO ${i} key)
    math(EXPR j "${i} + 1")
    list(GET B_INFO ${j} value)
    list(APPEND keys "${key}")
    list(APPEND values "${value}")
    math(EXPR i "${i} + 2")
  endwhile()

  set(body "")
  list(LENGTH keys key_count)
  math(EXPR last "${key_count} - 1")
  foreach(k RANGE ${last})
    list(GET keys ${k} key)
    list(GET values ${k} value)
    _quorvelle_bundle_xml_escape(key "${key}")
    # The executable's name is a generator expression, resolved when the file is written.
    if(NOT key STREQUAL "CFBundleExecutable")
      _quorvelle_bundle_xml_escape(value "${value}")
    endif()
    string(APPEND body "\t<key>${key}</key>\n\t<string>${value}</string>\n")
  endforeach()
  set(info_plist "${CMAKE_CURRENT_BINARY_DIR}/${target}.bundle-info/Info.plist")
  file(GENERATE OUTPUT "${info_plist}" CONTENT
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">
<plist version=\"1.0\">
<dict>
${body}</dict>
</plist>
")

  set(package "${B_DESTINATION}/${B_NAME}")
  set(commands
    COMMAND ${CMAKE_COMMAND} -E make_directory "${package}/Contents/Linux" "${package}/Contents/Resources"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${info_plist}" "${package}/Contents/Info.plist"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:${B_LIBRARY}>" "${package}/Contents/Linux/")
  foreach(lib IN LISTS B_LIBRARIES)
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:${lib}>" "${package}/Contents/Linux/")
  endforeach()
  # Whether a resource is a folder is known here only for what exists at configure time; a
  # folder the build makes must come as RESOURCE_FOLDERS, or a fresh build would copy it as
  # a file and leave an empty folder in the package.
  set(folders "")
  foreach(resource IN LISTS B_RESOURCE_FOLDERS)
    get_filename_component(resource_abs "${resource}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND folders "${resource_abs}")
  endforeach()
  foreach(resource IN LISTS B_RESOURCES B_RESOURCE_FOLDERS)
    get_filename_component(resource_abs "${resource}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(resource_name "${resource_abs}" NAME)
    if(IS_DIRECTORY "${resource_abs}" OR "${resource_abs}" IN_LIST folders)
      # A folder is replaced as a whole, so a file removed from it does not linger.
      list(APPEND commands
        COMMAND ${CMAKE_COMMAND} -E rm -rf "${package}/Contents/Resources/${resource_name}"
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${resource_abs}" "${package}/Contents/Resources/${resource_name}")
    else()
      list(APPEND commands
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${resource_abs}" "${package}/Contents/Resources/")
    endif()
  endforeach()

  add_custom_target(${target} ALL ${commands}
    COMMENT "Laying out ${B_NAME}"
    VERBATIM)
  add_dependencies(${target} ${B_LIBRARY} ${B_LIBRARIES} ${B_DEPENDS})
  if(B_LIBRARIES)
    # The package's own libraries sit beside its main library.
    set_property(TARGET ${B_LIBRARY} APPEND PROPERTY BUILD_RPATH "$ORIGIN")
    set_property(TARGET ${B_LIBRARY} APPEND PROPERTY INSTALL_RPATH "$ORIGIN")
  endif()
  set_target_properties(${target} PROPERTIES QUORVELLE_BUNDLE_DIR "${package}")
  set(${target}_BUNDLE_DIR "${package}" PARENT_SCOPE)
endfunction()
