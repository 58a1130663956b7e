# orvek_add_plugin: a generator written against dsp.h, ui.h and meta.h made
# into a VST 2.4 module, an LV2 bundle and a CLAP file. The same in this
# source tree and from an installed kit (find_package(Orvek)):
#
#   orvek_add_plugin(NAME
#     CLASS class                 the generator class
#     HEADER header               its declaration, found through INCLUDE_DIRS
#     [INCLUDE_DIRS dir...]
#     [SOURCES file...]           the generator's own sources
#     [LINK_LIBRARIES lib...]     libraries the generator needs
#     [FORMATS VST2 LV2 CLAP]     all three by default
#     [PLUGIN_NAME name]          the plug-in's name where the generator declares no
#                                 "name"; one of the two is required
#     [URI uri]                   the LV2 URI; otherwise one from the generator's "name"
#     [CLAP_ID id]                the CLAP id (reverse-domain, such as org.example.drive);
#                                 otherwise "orvek." and the generator's "name"
#     [LV2_BUNDLE_DIR dir]        where NAME.lv2/ is made; the current build folder by default
#     [PRESETS file]              factory presets: a text file of named settings
#                                 ([Name], then "control = value" lines; see
#                                 factory_presets.h), made into the bundle's
#                                 presets and NAME.presets/*.fxp beside the module,
#                                 installed in share/NAME/presets
#     [VST_ORIGINAL_MODULE]       the VST module answers as the plug-in's original
#                                 module did: events take effect when handed over,
#                                 at the next block's first frame (not at their
#                                 deltaFrames), no plug-in category, the vendor
#                                 version the decimal number of "version" x 1000,
#                                 and no window
#     [NO_GUI]                    no window: hosts show their generic controls
#     [NO_INSTALL])               built only, never installed
#
# Targets: NAME (the module NAME.so), NAME_lv2 (the bundle NAME.lv2/) and
# NAME_clap (NAME.clap, beside the module), for the formats built.
# The description is checked when the plug-in is built: one the formats
# cannot carry stops the build with a message naming the control, and so
# does a preset file naming an unknown control or a value out of range
# (with the file and line).
include_guard(GLOBAL)

# Where the per-plug-in sources and link maps are: this source tree's
# architecture/ folder, or the installed kit's data folder.
if(NOT ORVEK_KIT_DIR)
  message(FATAL_ERROR "ORVEK_KIT_DIR must name the kit's folder before OrvekPlugin.cmake is included")
endif()
set_property(GLOBAL PROPERTY ORVEK_KIT_DIR "${ORVEK_KIT_DIR}")

# Install folders under the prefix (or absolute). Linux hosts look for VST 2
# modules in PREFIX/lib/vst (per user ~/.vst), for LV2 bundles in
# PREFIX/lib/lv2 (per user ~/.lv2) and for CLAP files in PREFIX/lib/clap
# (per user ~/.clap).
set(ORVEK_VST_DIR lib/vst CACHE STRING "Install folder of VST modules, under the prefix or absolute")
set(ORVEK_LV2_DIR lib/lv2 CACHE STRING "Install folder of LV2 bundles, under the prefix or absolute")
set(ORVEK_CLAP_DIR lib/clap CACHE STRING "Install folder of CLAP files, under the prefix or absolute")

# The formats orvek_add_plugin builds; each has its step orvek__build_<format>.
set_property(GLOBAL PROPERTY ORVEK_KNOWN_FORMATS VST2 LV2 CLAP)

# Binds the generator class `class` declared in `header` into `target`, with
# the LV2 URI `uri` and, when given after it, the CLAP id ("" for ones made
# from the generator's name).
function(orvek_bind_plugin target header class uri)
  set(clap_id "")
  if(ARGC GREATER 4)
    set(clap_id ${ARGV4})
  endif()
  get_property(kit GLOBAL PROPERTY ORVEK_KIT_DIR)
  target_sources(${target} PRIVATE ${kit}/kit/plugin_binding.cpp)
  target_compile_definitions(${target} PRIVATE "ORVEK_GENERATOR_HEADER=\"${header}\""
    "ORVEK_GENERATOR_CLASS=${class}" "ORVEK_LV2_URI=\"${uri}\"" "ORVEK_CLAP_ID=\"${clap_id}\"")
  # Called from orvek_add_plugin, whose PLUGIN_NAME it sees.
  if(DEFINED arg_PLUGIN_NAME)
    target_compile_definitions(${target} PRIVATE "ORVEK_PLUGIN_NAME=\"${arg_PLUGIN_NAME}\"")
  endif()
  # The generator's output is reproducible to the bit in every format.
  target_link_libraries(${target} PRIVATE Orvek::strict_float)
endfunction()

# Binds into `target` (a test of the layer) the generator class named after
# the header's stem, or `class` when given after it.
function(orvek_bind_generator target header)
  set(class mydsp)
  if(ARGC GREATER 2)
    set(class ${ARGV2})
  endif()
  orvek_bind_plugin(${target} ${header} ${class} "")
endfunction()

# What a module's link takes: its link map (only the format's entry points
# are exported) and no symbol left undefined.
function(orvek_link_as_plugin target map)
  get_property(kit GLOBAL PROPERTY ORVEK_KIT_DIR)
  set_target_properties(${target} PROPERTIES PREFIX "" LINK_DEPENDS ${kit}/${map}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${kit}/${map}" "LINKER:--no-undefined")
endfunction()

# The build step of each format: called by orvek_add_plugin with the
# plug-in's name, they read its parsed arguments (arg_*), its generator
# library (generator) and its describing program (describer) from the
# caller's scope.

# NAME, the VST 2.4 module NAME.so, and its factory presets as program files.
function(orvek__build_vst2 name)
  add_library(${name} MODULE)
  orvek_bind_plugin(${name} ${arg_HEADER} ${arg_CLASS} "${arg_URI}" "${arg_CLAP_ID}")
  # The original module answers as it always has: without an editor.
  if(arg_NO_GUI OR arg_VST_ORIGINAL_MODULE)
    set(editor Orvek::vst_no_editor)
  else()
    set(editor Orvek::vst_editor)
  endif()
  target_link_libraries(${name} PRIVATE Orvek::vst_entry ${editor} ${generator})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name})
  if(arg_VST_ORIGINAL_MODULE)
    target_compile_definitions(${name} PRIVATE ORVEK_VST_ORIGINAL_MODULE=true)
  endif()
  orvek_link_as_plugin(${name} vst_shell/module.map)
  add_dependencies(${name} ${name}_check)
  if(DEFINED arg_PRESETS)
    target_sources(${name} PRIVATE ${factory_sounds_source})
    target_compile_definitions(${name} PRIVATE ORVEK_HAS_FACTORY_SOUNDS)
  endif()
  if(NOT arg_NO_INSTALL)
    install(TARGETS ${name} LIBRARY DESTINATION ${ORVEK_VST_DIR})
  endif()
  if(DEFINED arg_PRESETS)
    # The program files, from the module's own code: the bytes a host
    # saves for the module's program with the preset's values.
    set(preset_writer ${name}_vst_presets)
    add_executable(${preset_writer})
    orvek_bind_plugin(${preset_writer} ${arg_HEADER} ${arg_CLASS} "${arg_URI}" "${arg_CLAP_ID}")
    target_link_libraries(${preset_writer} PRIVATE Orvek::vst_preset_writer ${generator})
    target_sources(${preset_writer} PRIVATE ${factory_sounds_source})
    target_compile_definitions(${preset_writer} PRIVATE ORVEK_HAS_FACTORY_SOUNDS)
    set(presets_dir $<TARGET_FILE_DIR:${name}>/${name}.presets)
    set(written ${CMAKE_CURRENT_BINARY_DIR}/${name}.presets-written)
    add_custom_command(OUTPUT ${written}
      COMMAND $<TARGET_FILE:${preset_writer}> ${arg_PRESETS} ${presets_dir}
      COMMAND ${CMAKE_COMMAND} -E touch ${written}
      DEPENDS ${preset_writer} ${arg_PRESETS}
      COMMENT "Writing the factory presets of ${name} as program files")
    add_custom_target(${name}_vst_preset_files DEPENDS ${written})
    add_dependencies(${name} ${name}_vst_preset_files)
    if(NOT arg_NO_INSTALL)
      install(DIRECTORY ${presets_dir}/ DESTINATION share/${name}/presets FILES_MATCHING PATTERN "*.fxp")
    endif()
  endif()
endfunction()

# NAME_lv2, the bundle NAME.lv2/: the binary and its Turtle files.
function(orvek__build_lv2 name)
  set(bundle ${arg_LV2_BUNDLE_DIR}/${name}.lv2)
  add_library(${name}_lv2 MODULE)
  orvek_bind_plugin(${name}_lv2 ${arg_HEADER} ${arg_CLASS} "${arg_URI}" "${arg_CLAP_ID}")
  target_link_libraries(${name}_lv2 PRIVATE Orvek::lv2_entry ${generator})
  # Linked beside the target's objects and copied into the bundle, which is
  # made only once the description has passed its check: a refused plug-in
  # leaves no bundle folder behind, not even from the configure step.
  set_target_properties(${name}_lv2 PROPERTIES OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}_lv2.dir)
  add_custom_command(TARGET ${name}_lv2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}_lv2> ${bundle}/${name}.so)
  orvek_link_as_plugin(${name}_lv2 lv2/lv2.map)
  # The Turtle files come from the same generator as the binary, so the
  # description cannot drift from it.
  set(turtle_files ${bundle}/manifest.ttl ${bundle}/${name}.ttl)
  if(DEFINED arg_PRESETS)
    list(APPEND turtle_files ${bundle}/presets.ttl)
  endif()
  add_custom_command(OUTPUT ${turtle_files}
    COMMAND $<TARGET_FILE:${describer}> --check
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle}
    COMMAND $<TARGET_FILE:${describer}> ${bundle} ${name}.so ${arg_PRESETS}
    DEPENDS ${describer} ${arg_PRESETS}
    COMMENT "Describing ${name}.lv2")
  add_custom_target(${name}_lv2_description DEPENDS ${turtle_files})
  add_dependencies(${name}_lv2 ${name}_check ${name}_lv2_description)
  if(NOT arg_NO_INSTALL)
    install(TARGETS ${name}_lv2 LIBRARY DESTINATION ${ORVEK_LV2_DIR}/${name}.lv2)
    install(FILES ${turtle_files} DESTINATION ${ORVEK_LV2_DIR}/${name}.lv2)
  endif()
endfunction()

# NAME_clap, the CLAP file NAME.clap, made where the VST module is (its
# folder decided even when set after this call) or in the current build
# folder without one.
function(orvek__build_clap name)
  add_library(${name}_clap MODULE)
  orvek_bind_plugin(${name}_clap ${arg_HEADER} ${arg_CLASS} "${arg_URI}" "${arg_CLAP_ID}")
  target_link_libraries(${name}_clap PRIVATE Orvek::clap_entry ${generator})
  set(folder ${CMAKE_CURRENT_BINARY_DIR})
  if(VST2 IN_LIST arg_FORMATS)
    set(module_folder $<TARGET_PROPERTY:${name},LIBRARY_OUTPUT_DIRECTORY>)
    set(folder $<IF:$<BOOL:${module_folder}>,${module_folder},${CMAKE_CURRENT_BINARY_DIR}>)
  endif()
  set_target_properties(${name}_clap PROPERTIES OUTPUT_NAME ${name} SUFFIX .clap LIBRARY_OUTPUT_DIRECTORY ${folder})
  orvek_link_as_plugin(${name}_clap clap_shell/clap.map)
  add_dependencies(${name}_clap ${name}_check)
  if(NOT arg_NO_INSTALL)
    install(TARGETS ${name}_clap LIBRARY DESTINATION ${ORVEK_CLAP_DIR})
  endif()
endfunction()

function(orvek_add_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_INSTALL;VST_ORIGINAL_MODULE;NO_GUI"
    "CLASS;HEADER;PLUGIN_NAME;URI;CLAP_ID;LV2_BUNDLE_DIR;PRESETS" "INCLUDE_DIRS;SOURCES;LINK_LIBRARIES;FORMATS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvek_add_plugin(${name}): unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_.+-]*$")
    message(FATAL_ERROR "orvek_add_plugin(${name}): the name must be a file name of letters, digits and _.+-")
  endif()
  if(NOT arg_CLASS MATCHES "^[A-Za-z_][A-Za-z0-9_:]*$")
    message(FATAL_ERROR "orvek_add_plugin(${name}): CLASS must name the generator class (got \"${arg_CLASS}\")")
  endif()
  if(DEFINED arg_PLUGIN_NAME AND (arg_PLUGIN_NAME STREQUAL "" OR arg_PLUGIN_NAME MATCHES "[\"\\\\]"))
    message(FATAL_ERROR "orvek_add_plugin(${name}): PLUGIN_NAME must be a name without quotes or backslashes")
  endif()
  if(NOT arg_HEADER OR arg_HEADER MATCHES "[\"\\\\]")
    message(FATAL_ERROR "orvek_add_plugin(${name}): HEADER must name the header that declares ${arg_CLASS}")
  endif()
  # A URI as LV2 hosts read it: a scheme, then no space, quote or angle bracket.
  if(DEFINED arg_URI AND NOT arg_URI MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:[^] \t\"\\\\<>{}|^`]+$")
    message(FATAL_ERROR "orvek_add_plugin(${name}): URI \"${arg_URI}\" is not a URI (scheme:rest, no spaces or quotes)")
  endif()
  # A reverse-domain id: dot-separated words of letters, digits, _ and -.
  if(DEFINED arg_CLAP_ID AND NOT arg_CLAP_ID MATCHES "^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+$")
    message(FATAL_ERROR "orvek_add_plugin(${name}): CLAP_ID \"${arg_CLAP_ID}\" is not a reverse-domain id (such as org.example.drive)")
  endif()
  get_property(known_formats GLOBAL PROPERTY ORVEK_KNOWN_FORMATS)
  if(NOT arg_FORMATS)
    set(arg_FORMATS ${known_formats})
  endif()
  foreach(format ${arg_FORMATS})
    if(NOT format IN_LIST known_formats)
      string(REPLACE ";" ", " known "${known_formats}")
      message(FATAL_ERROR "orvek_add_plugin(${name}): unknown format ${format} (${known})")
    endif()
  endforeach()
  if(NOT arg_LV2_BUNDLE_DIR)
    set(arg_LV2_BUNDLE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(DEFINED arg_PRESETS)
    get_filename_component(arg_PRESETS ${arg_PRESETS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${arg_PRESETS})
      message(FATAL_ERROR "orvek_add_plugin(${name}): PRESETS file ${arg_PRESETS} does not exist")
    endif()
  endif()

  # The generator, compiled once for every binary of the plug-in.
  set(generator ${name}_generator)
  if(arg_SOURCES)
    add_library(${generator} STATIC ${arg_SOURCES})
    set_target_properties(${generator} PROPERTIES POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${generator} PUBLIC ${arg_INCLUDE_DIRS})
    target_link_libraries(${generator} PUBLIC Orvek::generator ${arg_LINK_LIBRARIES} PRIVATE Orvek::strict_float)
  else()
    add_library(${generator} INTERFACE)
    target_include_directories(${generator} INTERFACE ${arg_INCLUDE_DIRS})
    target_link_libraries(${generator} INTERFACE Orvek::generator ${arg_LINK_LIBRARIES})
  endif()

  # The program that checks the description and writes the LV2 Turtle files,
  # run at build time: nothing is linked from a description it refuses.
  set(describer ${name}_describe)
  add_executable(${describer})
  orvek_bind_plugin(${describer} ${arg_HEADER} ${arg_CLASS} "${arg_URI}" "${arg_CLAP_ID}")
  target_link_libraries(${describer} PRIVATE Orvek::lv2_bundle_writer ${generator})
  set(checked ${CMAKE_CURRENT_BINARY_DIR}/${name}.description-checked)
  add_custom_command(OUTPUT ${checked}
    COMMAND $<TARGET_FILE:${describer}> --check
    COMMAND ${CMAKE_COMMAND} -E touch ${checked}
    DEPENDS ${describer}
    COMMENT "Checking the description of ${name}")
  add_custom_target(${name}_check DEPENDS ${checked})
  if(DEFINED arg_PRESETS)
    # The factory sounds as a table compiled into the modules that offer
    # them as programs.
    set(factory_sounds_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_factory_sounds.cpp)
    add_custom_command(OUTPUT ${factory_sounds_source}
      COMMAND $<TARGET_FILE:${describer}> --factory-sounds ${arg_PRESETS} ${factory_sounds_source}
      DEPENDS ${describer} ${arg_PRESETS}
      COMMENT "Compiling in the factory sounds of ${name}")
  endif()

  foreach(format ${known_formats})
    if(format IN_LIST arg_FORMATS)
      string(TOLOWER ${format} step)
      cmake_language(CALL orvek__build_${step} ${name})
    endif()
  endforeach()
endfunction()
