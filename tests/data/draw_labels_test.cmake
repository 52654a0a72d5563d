# draw_labels over a rendered picture: a good labels file draws, a bad line stops it with a
# message naming the file and the line, and no picture is written. The picture is drawn in
# entries 0-7 of the plain palette, as the main menu and the calculator are.
set(svg ${OUT}/labels_in.svg)
file(WRITE ${svg} "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"16\"><rect width=\"32\" height=\"16\" fill=\"#000000\"/></svg>\n")
execute_process(COMMAND ${RSVG} --output ${OUT}/labels_in.png ${svg} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the test picture does not render")
endif()
file(WRITE ${OUT}/good.labels "# a comment\n16 0 FFF centre bold | 中\n0 0 0F0 border=000 | A\n")
file(REMOVE ${OUT}/labelled.png)
execute_process(COMMAND ${DRAW_LABELS} --palette 0 --colours 8 ${OUT}/labels_in.png ${OUT}/good.labels ${OUT}/labelled.png RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT}/labelled.png)
  message(FATAL_ERROR "good labels did not draw: ${err}")
endif()
# A bad colour word, no text, a bad number, an unknown option, a character the font lacks, a
# colour not in the palette, one past the entries the picture uses, a text running off the
# picture (right, bottom), a carriage return.
foreach(bad "8 0 FFFF | A" "8 0 FFF" "x 0 FFF | A" "8 0 FFF wide | A" "8 0 FFF | ☃" "0 0 123 | A"
            "0 0 777 | A" "0 0 FFF border=777 | A" "20 0 FFF | AB" "0 1 FFF | A" "0 0 FFF | A\r")
  file(WRITE ${OUT}/bad.labels "0 0 FFF | A\n${bad}\n")
  file(REMOVE ${OUT}/bad.png)
  execute_process(COMMAND ${DRAW_LABELS} --palette 0 --colours 8 ${OUT}/labels_in.png ${OUT}/bad.labels ${OUT}/bad.png RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc EQUAL 0 OR EXISTS ${OUT}/bad.png)
    message(FATAL_ERROR "a bad line was drawn: ${bad}")
  endif()
  string(FIND "${err}" "bad.labels:2:" at)
  if(at LESS 0)
    message(FATAL_ERROR "the message does not name the file and line: ${err}")
  endif()
endforeach()
