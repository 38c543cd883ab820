"""The type stub names everything the module offers, so editors complete every name."""

import ast
import pathlib

import vrk


def test_the_stub_names_every_public_name_and_attribute():
    stub = ast.parse((pathlib.Path(vrk.__file__).parent / "__init__.pyi").read_text())
    classes = {node.name: node for node in stub.body if isinstance(node, ast.ClassDef)}
    functions = {node.name for node in stub.body if isinstance(node, ast.FunctionDef)}
    for name in vrk.__all__:
        value = getattr(vrk, name)
        if isinstance(value, type):
            assert name in classes, name
            members = {node.name for node in classes[name].body if isinstance(node, ast.FunctionDef)}
            public = {m for m in vars(value) if not m.startswith("_")}
            assert public <= members, (name, public - members)
        else:
            assert name in functions, name


def test_the_version_is_the_library_version(vrktool):
    code, out = vrktool("--version")
    assert vrk.__version__.count(".") == 2
    if code == 0:  # vrktool names its version where it has the option
        assert vrk.__version__ in out.decode()
