# cmake -DRSVG=... -DCSS=... -DSVG=in.svg -DPNG=out.png -P render_svg.cmake
# Renders one picture at its own size in CSS pixels (96 dpi), with the pipeline's stylesheet; a
# source that does not render stops the build with a message naming it.
execute_process(
  COMMAND ${RSVG} --format png --dpi-x 96 --dpi-y 96 --stylesheet ${CSS} --output ${PNG} ${SVG}
  RESULT_VARIABLE rc
  ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE ${PNG})
  string(STRIP "${err}" err)
  message(FATAL_ERROR "${SVG}: does not render: ${err}")
endif()
