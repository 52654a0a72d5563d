# cmake -DBUILD=DIR -DOUT=DIR -DCPACK=PATH -P debian_package.cmake: the build's Debian package,
# made afresh in OUT.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} -G DEB -B ${OUT} WORKING_DIRECTORY ${BUILD} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
