# Fails when a source file of a lower layer includes a header of a layer above it: platform/ sits
# below everything, services/ below the module contract, the plug-ins and the programs.
#   cmake -DSOURCE_DIR=<repository> -P CheckLayers.cmake
set(above_platform modules services main remote agps tools)
set(above_services modules main remote agps tools)

set(offences "")
foreach(layer platform services)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  list(JOIN above_${layer} "|" forbidden)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${forbidden})/")
    foreach(line ${lines})
      file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
      string(APPEND offences "  ${relative}: ${line}\n")
    endforeach()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "Includes from a layer above:\n${offences}")
endif()
