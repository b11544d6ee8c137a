"""Build steps that pyproject.toml cannot say: with MOLTRACORE_BUNDLE_LIBRARY
naming a built libmoltracore, the library is copied into the package and
_moltracore_library.py beside the module names the copy, so the installed
package loads it with nothing else set. Such a wheel is then tagged for the
platform, not as pure Python."""

import os
import shutil

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution


def bundled_library():
    path = os.environ.get("MOLTRACORE_BUNDLE_LIBRARY")
    if not path:
        return None
    if not os.path.isfile(path):
        raise SystemExit(f"MOLTRACORE_BUNDLE_LIBRARY={path}: no such file")
    return os.path.realpath(path)


class BuildPy(build_py):
    def run(self):
        super().run()
        package = os.path.join(self.build_lib, "moltracore")
        # pip builds in the source folder: a copy bundled by an earlier
        # build must not slip into this one.
        for name in os.listdir(package):
            if name.startswith(("_moltracore_library.py", "libmoltracore", "moltracore.dll")):
                os.remove(os.path.join(package, name))
        library = bundled_library()
        if library is None:
            return
        # The loader opens the copy by this name; a versioned file name
        # (libmoltracore.so.0.1.0) is kept as it is.
        name = os.path.basename(library)
        shutil.copy2(library, os.path.join(package, name))
        with open(os.path.join(package, "_moltracore_library.py"), "w", encoding="utf-8") as f:
            f.write("# Written by pip install: the bundled library, relative to this folder.\n"
                    f'LIBRARY = "{name}"\n')


class PlatformDistribution(Distribution):
    def has_ext_modules(self):
        return bundled_library() is not None


setup(cmdclass={"build_py": BuildPy}, distclass=PlatformDistribution)
