# Fails when a source file of a lower layer includes a header of a layer above it: platform/ sits
# below everything, services/ below the module contract, the plug-ins and the programs. A header of
# the module contract included by its bare name (its folder is on the include path) counts too.
#   cmake -DSOURCE_DIR=<repository> -P CheckLayers.cmake
set(above_platform modules services main remote agps tools)
set(above_services modules main remote agps tools)

file(GLOB contract_headers RELATIVE ${SOURCE_DIR}/modules/interfaces ${SOURCE_DIR}/modules/interfaces/*.h)
list(TRANSFORM contract_headers REPLACE "\\." "\\\\.")
list(JOIN contract_headers "|" contract_names)

set(offences "")
foreach(layer platform services)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  list(JOIN above_${layer} "|" forbidden)
  set(include_line "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "${include_line}((${forbidden})/|(${contract_names})[\">])")
    foreach(line ${lines})
      file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
      string(APPEND offences "  ${relative}: ${line}\n")
    endforeach()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "Includes from a layer above:\n${offences}")
endif()
