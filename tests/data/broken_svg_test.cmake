# Renders an SVG whose XML is cut short through the build's render step: it must fail, name the
# file and leave no picture behind for the next step to take.
set(svg ${OUT}/broken.svg)
file(WRITE ${svg} "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"8\">\n  <rect width=\"16\" height=\"8\">\n</svg>\n")
file(WRITE ${OUT}/broken.png "stale")
execute_process(
  COMMAND ${CMAKE_COMMAND} -DRSVG=${RSVG} -DCSS=${SOURCES}/data/pictures/render.css -DSVG=${svg}
          -DPNG=${OUT}/broken.png -P ${SOURCES}/data/pictures/render_svg.cmake
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a broken SVG rendered")
endif()
string(FIND "${err}" "${svg}: does not render" at)
if(at LESS 0)
  message(FATAL_ERROR "the message does not name the file: ${err}")
endif()
if(EXISTS ${OUT}/broken.png)
  message(FATAL_ERROR "a picture was left behind")
endif()
