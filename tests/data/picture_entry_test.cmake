# GAME_PICTURES entries as the build reads them: good ones give the name, source, palette and
# piccvt options; a mistyped one stops with a message naming it. Each bad entry runs in a cmake of its
# own, as a FATAL_ERROR ends the script.
include(${SOURCES}/data/pictures/picture_entry.cmake)
set(dir ${SOURCES}/data/pictures)
if(DEFINED ENTRY)
  picture_entry(${ENTRY} ${dir} name svg palette flags)
  return()
endif()

foreach(case "ball.ped:9:transparent|ball.ped|9|--transparent"
             "m_menu1.pex:0:colours0-7|m_menu1.pex|0|--colours;8"
             "gunman1.ped:0:colours0-7:transparent|gunman1.ped|0|--colours;8;--transparent"
             "bunny.pex:bunny.pal|bunny.pex|${dir}/bunny.pal|")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 entry)
  list(GET fields 1 want_name)
  list(GET fields 2 want_palette)
  set(want_flags)
  list(LENGTH fields count)
  if(count GREATER 3)
    list(SUBLIST fields 3 -1 want_flags)
  endif()
  picture_entry(${entry} ${dir} name svg palette flags)
  get_filename_component(stem ${want_name} NAME_WE)
  if(NOT name STREQUAL want_name OR NOT svg STREQUAL "${dir}/${stem}.svg" OR NOT palette STREQUAL want_palette
     OR NOT "${flags}" STREQUAL "${want_flags}")
    message(FATAL_ERROR "${entry}: read as ${name}, ${svg}, ${palette}, '${flags}'")
  endif()
endforeach()

foreach(case "jay1.pex:9:transparnet|jay1.pex:9:transparnet: unknown word \"transparnet\""
             "jay1.pex|jay1.pex names no palette"
             "anj3a.pex:anj3.pal|anj3.pal: missing; it is the palette of anj3a.pex"
             "anj3.pex:9|anj3.svg: missing; it is the source of anj3.pex")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 entry)
  list(GET fields 1 want)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCES=${SOURCES} -DENTRY=${entry} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  string(FIND "${err}" "${want}" at)
  if(rc EQUAL 0 OR at LESS 0)
    message(FATAL_ERROR "${entry} was not refused with \"${want}\": ${err}")
  endif()
endforeach()
