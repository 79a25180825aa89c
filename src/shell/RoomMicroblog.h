#pragma once

#include <ChatFeatures.h>
#include <WeiboCommands.h>

// The room window's "微博" boxes post through the program's microblog
// commands, so their outcomes reach the user as the post dialog's do.
class TRoomMicroblog : public IRoomMicroblogPoster {
public:
    explicit TRoomMicroblog(TWeiboCommands& commands) : FCommands(commands) {}
    bool SendToOfficial(const QString& content, const QString& imageFile) override {
        return FCommands.PostToOfficial(content, imageFile);
    }
    bool SendToTeacher(const QString& content, const QString& imageFile) override {
        return FCommands.PostToTeacher(content, imageFile);
    }

private:
    TWeiboCommands& FCommands;
};
