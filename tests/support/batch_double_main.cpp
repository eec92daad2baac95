// tests/support/batch_double_main.cpp - the batch converter over the scene
// reader's stand-in, for process tests of the batch side alone.
#include "batch/batch_program.h"
#include "tests/support/scene_reader_double.h"

int main(int argc, char** argv) { return RunBatch(argc, argv, ReadSceneDouble); }
