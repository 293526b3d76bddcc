/*
 * Holds the connection settings, copied once at construction, and a process-wide pointer to the
 * one registered manager. OnWake sets that pointer, and both OnDestroyed and the destructor clear
 * it. Subscriptions pass through to the dispatcher member, so they end with the manager.
 */
#include "Hotfix/Network/NetworkManager.h"

#include "Hotfix/Network/NetworkSettings.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace {

NetworkManager* g_instance = nullptr;

}  // namespace

NetworkManager::NetworkManager() {
    const NetworkSettings settings = NetworkSettings::Current();
    serverUrl = settings.serverUrl;
    maxReconnectAttempts = settings.maxReconnectAttempts;
    initialReconnectDelay = settings.initialReconnectDelay;
    maxReconnectDelay = settings.maxReconnectDelay;
}

NetworkManager::~NetworkManager() {
    // The registration never outlives the manager (an engine shut down destroys survivors too).
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

NetworkManager* NetworkManager::Instance() {
    return g_instance;
}

void NetworkManager::OnWake() {
    if (g_instance == nullptr) {
        g_instance = this;
        eng::MarkSurvivor(GetObject());
        return;
    }
    // Waking the registered manager again changes nothing; only a different one is destroyed.
    if (g_instance != this) {
        eng::Destroy(GetObject());
    }
}

void NetworkManager::OnDestroyed() {
    // A duplicate being destroyed must leave the first manager's registration in place.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

NetworkManager::SubscriptionId NetworkManager::SubscribeMessageReceived(MessageHandler handler) {
    return _dispatcher.Subscribe(std::move(handler));
}

bool NetworkManager::UnsubscribeMessageReceived(SubscriptionId id) {
    return _dispatcher.Unsubscribe(id);
}
