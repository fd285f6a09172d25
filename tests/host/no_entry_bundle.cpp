// A shared library that is not a bundle: it exports no REALPluginMain.
extern "C" __attribute__((visibility("default"))) int not_a_bundle() { return 1; }
