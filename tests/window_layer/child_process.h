#pragma once

// Some checks need a test program of their own: one whose settings folder,
// fonts or screens are set before Qt first looks at them. Such a test runs
// itself again in a child process, with the environment it needs, and the
// child, seeing its role, does the checks that need the fresh program:
//
//     TEST(Suite, Name)
//     {
//         if (ChildRole() == "fresh") {
//             ... checks in the fresh program ...
//             return;
//         }
//         EXPECT_TRUE(PassesInChild("fresh", environment));
//     }

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

inline constexpr const char* ChildRoleVariable = "ULMAVEX_TEST_CHILD_ROLE";

// The role this process plays for the test that started it; empty in a test
// program started the ordinary way.
inline QString ChildRole()
{
    return qEnvironmentVariable(ChildRoleVariable);
}

// Runs the current test in a child process of this test program, with
// `extra` added to the environment and ChildRole() giving `role` there, in
// `folder` when one is given. Succeeds when the child's test passed;
// otherwise the failure shows the child's output.
inline testing::AssertionResult PassesInChild(
    const QString& role, const QProcessEnvironment& extra = {}, const QString& folder = {})
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : extra.keys())
        environment.insert(name, extra.value(name));
    environment.insert(QString::fromLatin1(ChildRoleVariable), role);

    QProcess child;
    child.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        child.setWorkingDirectory(folder);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
                .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return testing::AssertionFailure() << "child \"" << role.toStdString() << "\" did not finish";
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
        !output.contains(QStringLiteral("[  PASSED  ] 1 test.")))
        return testing::AssertionFailure() << "child \"" << role.toStdString() << "\" failed:\n"
                                           << output.toStdString();
    return testing::AssertionSuccess();
}
