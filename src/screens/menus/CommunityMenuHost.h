// What the account menu asks of the community services: whether there is
// a client with an account, and the upload of the track logs.
#pragma once

namespace korvel {

class CommunityMenuHost {
public:
    virtual ~CommunityMenuHost() = default;

    // The community client exists, and its account holds credentials.
    virtual bool hasCommunityClient() = 0;
    virtual bool communityHasCredentials() = 0;
    // Sends what the track logs recorded since the last upload to the log
    // service, showing the progress.
    virtual void uploadTrackLogs() = 0;
};

}  // namespace korvel
