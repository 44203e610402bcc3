/*
 * Checks that ExecutableFolder returns a non-empty path that ends in a slash and names an existing
 * folder.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "platform/ProgramFolder.h"

TEST(ProgramFolder, IsTheExecutablesFolderWithTrailingSlash) {
    const QString dir = quenby::platform::ExecutableFolder();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(dir.endsWith(u'/'));
    EXPECT_TRUE(QFileInfo(dir).isDir());
}
