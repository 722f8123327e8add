/*
 * Runs every test, then ends the process through FinishTestProcess with their code.
 */
#include <gtest/gtest.h>

#include "support/TestProcessExit.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return FinishTestProcess(RUN_ALL_TESTS());
}
