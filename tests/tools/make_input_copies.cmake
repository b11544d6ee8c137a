# Copies of example inputs, with a symbolic link and a hard link to them,
# for the cases that give an output the name of an input (tests.cmake).
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/sub)
file(COPY ${SOURCE}/examples/nest/job.json ${SOURCE}/examples/gcode/router.post
  ${SOURCE}/examples/gcode/router.csv ${SOURCE}/examples/vectric/toolpath.csv DESTINATION ${DIR})
file(COPY_FILE ${SOURCE}/examples/findspot/job.json ${DIR}/findspot.json)
file(CREATE_LINK job.json ${DIR}/job-link.json SYMBOLIC)
file(CREATE_LINK ${DIR}/router.post ${DIR}/router-hard.post)
