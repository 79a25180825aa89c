#pragma once

#include <ChatFeatures.h>
#include <WeiboCommands.h>
#include <WeiboTexts.h>

// The room window's "微博" boxes post through the program's microblog
// commands, so their outcomes reach the user as the post dialog's do. A
// room message may be longer than a post can be: the post is cut to fit
// rather than refused by the service.
class TRoomMicroblog : public IRoomMicroblogPoster {
public:
    explicit TRoomMicroblog(TWeiboCommands& commands) : FCommands(commands) {}
    bool SendToOfficial(const QString& content, const QString& imageFile) override {
        return FCommands.PostToOfficial(WeiboTexts::FitToLimit(content), imageFile);
    }
    bool SendToTeacher(const QString& content, const QString& imageFile) override {
        return FCommands.PostToTeacher(WeiboTexts::FitToLimit(content), imageFile);
    }

private:
    TWeiboCommands& FCommands;
};
