#pragma once
// The command line's test fixture (command/command_fixture.h), with Qt's files and directories
// for the tests that also read what the commands write with Qt.
#include <QDir>
#include <QTemporaryDir>

#include "command/command_fixture.h"
