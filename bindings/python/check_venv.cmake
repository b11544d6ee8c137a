# pip installs the package (offline, with the interpreter's own setuptools)
# into a new virtual environment, once with the library bundled and once
# without, and check_venv.py runs in it each time, away from the sources.
# -DPYTHON: an interpreter with venv, ensurepip, setuptools and wheel;
# -DSOURCE_DIR: bindings/python; -DLIBRARY: the built library;
# -DWORK_DIR: a scratch folder; -DPOST: a Vectric post;
# -DPYTHON_ENV: settings for the interpreter that runs the checks.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/src)
# A copy of the sources: pip builds in the folder it is given.
file(COPY ${SOURCE_DIR}/pyproject.toml ${SOURCE_DIR}/setup.py ${SOURCE_DIR}/README.md
          ${SOURCE_DIR}/moltracore DESTINATION ${WORK_DIR}/src
     PATTERN __pycache__ EXCLUDE)
# The checks run from the scratch folder, so that the folder of the script
# puts no source package on the path (-I keeps the rest of it plain).
file(COPY ${SOURCE_DIR}/check_venv.py DESTINATION ${WORK_DIR})
set(venv ${WORK_DIR}/venv)

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}${err}")
  endif()
  message(STATUS "${what}:\n${out}${err}")
endfunction()

# Nothing from the caller's environment decides where things are found.
unset(ENV{MOLTRACORE_LIBRARY})
unset(ENV{MOLTRACORE_BUNDLE_LIBRARY})
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{PYTHONPATH})
set(ENV{PYTHONNOUSERSITE} 1)
set(ENV{PIP_DISABLE_PIP_VERSION_CHECK} 1)
set(ENV{PIP_CONFIG_FILE} /dev/null)

# --system-site-packages: setuptools and wheel of the interpreter build the
# package; nothing comes from an index.
run("python -m venv" ${PYTHON} -m venv --system-site-packages ${venv})
set(pip ${venv}/bin/python -m pip install --no-build-isolation --no-index --no-cache-dir
    --no-deps --force-reinstall ${WORK_DIR}/src)

set(ENV{MOLTRACORE_BUNDLE_LIBRARY} ${LIBRARY})
run("pip install (bundled)" ${pip})
unset(ENV{MOLTRACORE_BUNDLE_LIBRARY})
set(checks ${venv}/bin/python -I ${WORK_DIR}/check_venv.py)
# Sanitizer runtimes go to the interpreter that loads the library only.
run("the bundled library" ${CMAKE_COMMAND} -E env ${PYTHON_ENV} ${checks} bundled ${venv} ${POST})

run("pip install" ${pip})
run("the library of MOLTRACORE_LIBRARY" ${CMAKE_COMMAND} -E env ${PYTHON_ENV}
    MOLTRACORE_LIBRARY=${LIBRARY} ${checks} env ${venv} ${POST})
