#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace host {

// A mutual-exclusion lock that admits waiters strictly in the order they arrived.
class FifoLock
{
public:
    void lock()
    {
        std::unique_lock guard(m_mutex);
        const std::uint64_t ticket = m_nextTicket++;
        m_turn.wait(guard, [&] { return m_serving == ticket; });
    }

    void unlock()
    {
        {
            std::lock_guard guard(m_mutex);
            ++m_serving;
        }
        m_turn.notify_all();
    }

    // How many are waiting for the lock now (for diagnostics and tests).
    int waiting()
    {
        std::lock_guard guard(m_mutex);
        return int(m_nextTicket - m_serving) - (m_nextTicket > m_serving ? 1 : 0);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::uint64_t m_nextTicket = 0;
    std::uint64_t m_serving = 0;
};

} // namespace host
