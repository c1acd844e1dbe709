// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the monitor thread asks RealtimeKit for real-time scheduling.
// A private bus daemon plays the system bus, and a fake RealtimeKit on it
// notes what it is asked; nothing of this machine's own buses is used.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include "contacts/modem_monitor.h"
#include "contacts/realtime_priority.h"
#include "tests/support/scripted_modem_status.h"
#include "tests/support/temp_folder.h"

namespace kvl {
namespace {

struct Request {
    qulonglong thread = 0;
    uint priority = 0;
};

class FakeRealtimeKit : public QDBusVirtualObject {
public:
    std::vector<Request> requests;
    std::vector<QString> others;

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        if (message.interface() == "org.freedesktop.RealtimeKit1" &&
            message.member() == "MakeThreadRealtime" && message.arguments().size() == 2) {
            requests.push_back(
                {message.arguments()[0].toULongLong(), message.arguments()[1].toUInt()});
        } else {
            others.push_back(message.member());
        }
        connection.send(message.createReply());
        return true;
    }
};

// Runs Qt's events until the condition holds or a few seconds passed.
bool eventually(const std::function<bool()> &condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// While it lives, threads started by this one cannot raise their own
// priority, as for a user without RLIMIT_RTPRIO: capabilities are each
// thread's own and are inherited at its start, and the limit is dropped.
class WithoutOwnRealtime {
public:
    WithoutOwnRealtime() {
        getrlimit(RLIMIT_RTPRIO, &m_limit);
        const rlimit none{0, 0};
        setrlimit(RLIMIT_RTPRIO, &none);
        if (syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
        m_dropped = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutOwnRealtime() {
        if (m_dropped) syscall(SYS_capset, &m_header, m_saved);
        setrlimit(RLIMIT_RTPRIO, &m_limit);
    }
    WithoutOwnRealtime(const WithoutOwnRealtime &) = delete;
    WithoutOwnRealtime &operator=(const WithoutOwnRealtime &) = delete;

private:
    rlimit m_limit{};
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

class RealtimeKitRequest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::commandAvailable("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
        const std::string out = m_folder.file("bus");
        const test::CommandResult started =
            test::runCommand("dbus-daemon --session --fork --print-address=1 --print-pid=1 > " +
                             test::shellQuoted(out) + " 2>/dev/null");
        std::ifstream lines(out);
        std::string address, pid;
        std::getline(lines, address);
        std::getline(lines, pid);
        ASSERT_EQ(started.status, 0);
        ASSERT_FALSE(address.empty()) << "the private bus did not start";
        m_daemon = std::atoi(pid.c_str());
        // Before the program's first use of the system bus.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
        m_service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(address), "fakeRealtimeKit"));
        ASSERT_TRUE(m_service->isConnected());
        ASSERT_TRUE(m_service->registerService("org.freedesktop.RealtimeKit1"));
        ASSERT_TRUE(m_service->registerVirtualObject("/org/freedesktop/RealtimeKit1", &m_kit));
    }
    void TearDown() override {
        if (m_service) {
            m_service->unregisterObject("/org/freedesktop/RealtimeKit1");
            m_service.reset();
            QDBusConnection::disconnectFromBus("fakeRealtimeKit");
        }
        if (m_daemon > 0) kill(m_daemon, SIGTERM);
    }

    test::TempFolder m_folder;
    pid_t m_daemon = -1;
    std::unique_ptr<QDBusConnection> m_service;
    FakeRealtimeKit m_kit;
};

TEST_F(RealtimeKitRequest, AskedOnceForTheMonitorThreadWhenATestStarts) {
    test::ScriptedModemStatus source;
    ModemMonitor monitor(source);
    {
        WithoutOwnRealtime ordinaryUser;
        monitor.start();
    }
    ASSERT_TRUE(eventually([&] { return monitor.threadId() != 0 && monitor.latest() >= 0; }));
    if (threadIsRealtime(monitor.threadId())) {
        GTEST_SKIP() << "the thread got real-time scheduling by itself; RealtimeKit is not needed";
    }
    // Opening alone (as the port probe does) asks nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_kit.requests.empty());

    monitor.setRts(true);
    ASSERT_TRUE(eventually([&] { return !m_kit.requests.empty(); }))
        << "RealtimeKit was not asked when the test started";
    EXPECT_EQ(m_kit.requests[0].thread, static_cast<qulonglong>(monitor.threadId()));
    EXPECT_EQ(m_kit.requests[0].priority, static_cast<uint>(ModemMonitor::realtimePriority));

    // RealtimeKit grants few requests per user in a while: once is enough.
    monitor.setRts(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_kit.requests.size(), 1u);
    EXPECT_TRUE(m_kit.others.empty());
}

}  // namespace
}  // namespace kvl
