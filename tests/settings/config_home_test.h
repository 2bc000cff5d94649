#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test gets a fresh, empty configuration folder of its own, made the
// user's XDG_CONFIG_HOME while the test runs.
class ConfigHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_configHome.isValid());
        m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_configHome.path().toUtf8());
    }

    void TearDown() override
    {
        if (m_hadConfigHome)
            qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QString ProgramFolder() const { return m_configHome.path() + QStringLiteral("/ulmavex"); }
    QString RegistryFile() const { return ProgramFolder() + QStringLiteral("/registry.reg"); }

    QTemporaryDir m_configHome;

private:
    QByteArray m_savedConfigHome;
    bool m_hadConfigHome = false;
};
