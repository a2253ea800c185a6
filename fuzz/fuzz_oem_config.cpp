// The OEM configuration reader and its flat view over arbitrary documents.
#include <cstddef>
#include <cstdint>

#include "core/config/AppConfig.h"
#include "core/config/ConfigTree.h"
#include "core/io/XmlTokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::XmlStringSource source(reinterpret_cast<const char*>(data), size);
    korvel::ConfigTree tree;
    // Parsing's outcome is not checked, so both loads also meet whatever tree a malformed document
    // leaves.
    tree.parse(source);
    korvel::AppConfig config;
    config.load(tree);
    config.loadDefaults(tree);
    uint16_t number = 0;
    // The names are fixed and the input decides whether they exist; the answers are dropped.
    config.lookupNumber("Portrait", number);
    config.getConfigFloat("MinIconSizeInMm");
    config.mapFolder(0);
    config.isTrue("Default", "HideSafetyOptions");
    config.additionalString("Dialog", "HeaderText");
    // Freed after the last lookup, in case config still points into the tree.
    tree.free();
    return 0;
}
