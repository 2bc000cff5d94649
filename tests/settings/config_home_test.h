#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test gets a fresh, empty configuration folder of its own, made the
// user's XDG_CONFIG_HOME while the test runs.
class ConfigHomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configHome_.isValid());
        savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
        hadConfigHome_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", configHome_.path().toUtf8());
    }

    void TearDown() override
    {
        if (hadConfigHome_)
            qputenv("XDG_CONFIG_HOME", savedConfigHome_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QString ProgramFolder() const { return configHome_.path() + QStringLiteral("/ulmavex"); }
    QString RegistryFile() const { return ProgramFolder() + QStringLiteral("/registry.reg"); }

    QTemporaryDir configHome_;

private:
    QByteArray savedConfigHome_;
    bool hadConfigHome_ = false;
};
