/*
 * Runs the lobby on one UDP socket and keeps its host list in Hosts, one entry per registered
 * address. The owner calls Update repeatedly: it pumps the socket, reads each waiting message,
 * lets Dispatch hand it to a handler, then ages the hosts by dt. MayAccept, installed as the
 * socket's filter, judges a payload by its type and sender. Handlers answer through Send, which
 * names a peer by the KNameId that EnterAddress gave for it.
 */
#include "tools/matchmaking/MatchmakingServer.h"

#include <algorithm>
#include <cstdio>

namespace {

void Log(const char* what, const KNetAddress& address, const std::string& detail)
{
    printf("%s %u.%u.%u.%u:%u %s\n", what, address.Ip[0], address.Ip[1], address.Ip[2], address.Ip[3],
           unsigned(address.Port), detail.c_str());
    // Flushed per line because stdout is usually fully buffered when it is a pipe or a file, and a
    // reader would otherwise see the line late.
    fflush(stdout);
}

} // namespace

MatchmakingServer::MatchmakingServer(std::unique_ptr<KUdpSocket> udp) : Socket(std::move(udp))
{
    // The filter holds this object's address, so the server must stay where it was constructed for
    // as long as the socket may call it.
    Socket.SetAcceptFilter([this](const KNetAddress& sender, const uint8_t* payload, size_t size) {
        return MayAccept(sender, payload, size);
    });
}

bool MatchmakingServer::MayAccept(const KNetAddress& sender, const uint8_t* payload, size_t size) const
{
    if (size < 4)
        return false;
    // The type is the first four bytes, low byte first: 02 01 00 00 reads as 0x0102, or 258. The
    // casts come before the shifts so that a top byte of 0x80 or more does not shift into an int's
    // sign bit.
    const int32_t type = int32_t(uint32_t(payload[0]) | uint32_t(payload[1]) << 8 | uint32_t(payload[2]) << 16 |
                                 uint32_t(payload[3]) << 24);
    const bool registered = std::any_of(Hosts.begin(), Hosts.end(), [&](const Host& h) { return h.Address == sender; });
    switch (type) {
    case KLobbyRegisterHost:
    case KLobbyListRequest:
    case KLobbyJoinRequest: return true;
    case KLobbyKeepAlive:
    case KLobbyLeave:
    case KLobbyProperty: return registered;
    default: return false;
    }
}

MatchmakingServer::Host* MatchmakingServer::FindHost(const KNetAddress& address)
{
    for (Host& host : Hosts)
        if (host.Address == address)
            return &host;
    return nullptr;
}

void MatchmakingServer::Update(float dt)
{
    Socket.Update(dt);
    KNetReceived received;
    while (Socket.Receive(received)) {
        KLobbyMessage message;
        if (KReadLobbyMessage(received.Payload.data(), received.Payload.size(), message))
            Dispatch(message, received.Sender);
    }
    // Runs after the messages, so a host heard in this call starts from 0 and only dt counts
    // against it.
    ExpireHosts(dt);
}

void MatchmakingServer::Dispatch(const KLobbyMessage& message, const KNetAddress& sender)
{
    // Anything dispatched from a registered host counts as a sign of life, so a keep-alive needs
    // no case below. The pointer leads into Hosts and must not be used once OnRegister or
    // RemoveHost has run, since either can move the entries.
    Host* host = FindHost(sender);
    if (host)
        host->Silence = 0.0f;
    switch (message.Type) {
    case KLobbyRegisterHost: OnRegister(message, sender); break;
    case KLobbyListRequest: OnListRequest(message, sender); break;
    case KLobbyJoinRequest: OnJoinRequest(message, sender); break;
    case KLobbyProperty:
        if (host)
            OnProperty(message, *host);
        break;
    case KLobbyLeave: RemoveHost(sender); break;
    default: break;
    }
}

void MatchmakingServer::OnRegister(const KLobbyMessage& message, const KNetAddress& sender)
{
    Host* host = FindHost(sender);
    if (!host) {
        // The limit holds for new addresses only; a registered host can start another game even
        // when the list is full.
        if (Hosts.size() >= MaxHosts)
            return;
        const KNameId peer = Socket.EnterAddress(sender);
        if (peer == KEmptyName())
            return;
        Hosts.push_back(Host());
        host = &Hosts.back();
        host->Peer = peer;
        host->Address = sender;
    }
    // A host registering again starts a new game: a new id and no properties.
    host->GameId = message.GameId;
    // With hosts 1 and 2 present, a second registration from the first makes it 3, and a join
    // request still naming 1 then finds no host.
    host->ServerId = NextServerId++;
    host->Name = message.Name.substr(0, KLobbyMaxServerName);
    host->Properties.clear();
    host->Silence = 0.0f;
    Log("registered", sender, "\"" + host->Name + "\" game " + std::to_string(host->GameId) + " as " +
                                  std::to_string(host->ServerId));
}

void MatchmakingServer::OnListRequest(const KLobbyMessage& message, const KNetAddress& sender)
{
    const KNameId client = Socket.EnterAddress(sender);
    if (client == KEmptyName())
        return;
    int listed = 0;
    for (const Host& host : Hosts) {
        if (host.GameId != message.GameId)
            continue;
        KLobbyMessage entry;
        entry.Type = KLobbyListEntry;
        entry.Counter = message.Counter;
        entry.ServerId = host.ServerId;
        entry.HostId = host.ServerId;
        entry.Address = host.Address;
        entry.Name = host.Name;
        Send(client, entry);
        for (const auto& [key, value] : host.Properties) {
            KLobbyMessage property;
            property.Type = KLobbyProperty;
            property.Name = host.Name;
            property.Key = key;
            property.Value = value.first;
            property.Flag = value.second;
            Send(client, property);
        }
        ++listed;
    }
    Log("listed", sender, std::to_string(listed) + " for game " + std::to_string(message.GameId));
    // Hosts stay in the book; a client that only asked is not kept.
    if (!FindHost(sender))
        Socket.ForgetAddress(client);
}

void MatchmakingServer::OnJoinRequest(const KLobbyMessage& message, const KNetAddress& sender)
{
    auto host = std::find_if(Hosts.begin(), Hosts.end(), [&](const Host& h) { return h.ServerId == message.ServerId; });
    if (host == Hosts.end())
        return;
    KLobbyMessage notice;
    notice.Type = KLobbyJoinNotice;
    // The address is the one the request came from, not one stated in the message.
    notice.Address = sender;
    Send(host->Peer, notice);
    Log("join", sender, "to " + std::to_string(message.ServerId));
}

void MatchmakingServer::OnProperty(const KLobbyMessage& message, Host& host)
{
    if (message.Name != host.Name)
        return;
    // A known key is overwritten in place, even when the list is full; a new key beyond
    // MaxProperties is dropped without an answer.
    for (auto& property : host.Properties) {
        if (property.first == message.Key) {
            property.second = {message.Value, message.Flag};
            return;
        }
    }
    if (host.Properties.size() < MaxProperties)
        host.Properties.push_back({message.Key, {message.Value, message.Flag}});
}

void MatchmakingServer::RemoveHost(const KNetAddress& address)
{
    auto host = std::find_if(Hosts.begin(), Hosts.end(), [&](const Host& h) { return h.Address == address; });
    if (host == Hosts.end())
        return;
    // address may refer into the entry being removed, as it does when ExpireHosts calls, so it
    // must not be read after the erase.
    Log("left", address, "\"" + host->Name + "\"");
    Socket.ForgetAddress(host->Peer);
    Hosts.erase(host);
}

void MatchmakingServer::ExpireHosts(float dt)
{
    // i stays put after a removal because the next host moves into its place: when host 1 of 0, 1,
    // 2 goes, the old host 2 is now at 1. OnRegister keeps addresses unique, so RemoveHost takes
    // out exactly this entry.
    for (size_t i = 0; i < Hosts.size();) {
        Hosts[i].Silence += dt;
        if (Hosts[i].Silence >= HostTimeout)
            RemoveHost(Hosts[i].Address);
        else
            ++i;
    }
}

void MatchmakingServer::Send(KNameId to, const KLobbyMessage& message)
{
    const std::vector<uint8_t> payload = KWriteLobbyMessage(message);
    Socket.Send(payload.data(), payload.size(), true, to);
}
