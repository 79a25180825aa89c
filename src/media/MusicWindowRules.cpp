#include "MusicWindowRules.h"

TMusicButtons MusicButtonsFor(TMusicSelection selection, TPlayType playerType, bool playerHasFile) {
    TMusicButtons b;
    switch (selection) {
    case TMusicSelection::None:
        b.Pause = playerHasFile;
        b.Stop = playerHasFile;
        break;
    case TMusicSelection::Other:
        b.Loop = true;
        b.Play = true;
        break;
    case TMusicSelection::Loaded:
        b.LoopFromPlayer = true;
        switch (playerType) {
        case PT_Pause:
            b.Play = true;
            b.Stop = true;
            break;
        case PT_Stop:
            b.Loop = true;
            b.Play = true;
            break;
        case PT_Play:
        case PT_Resume:
            b.Pause = true;
            b.Stop = true;
            break;
        }
        break;
    }
    return b;
}

TPlayType PlayCommandType(TMusicSelection selection, TPlayType playerType) {
    return selection == TMusicSelection::Loaded && playerType == PT_Pause ? PT_Resume : PT_Play;
}

QString NowMusicText(const QString& name) {
    return QStringLiteral("当前音乐：") + (name.isEmpty() ? QStringLiteral("无") : name);
}

QString PlayStateText(TPlayType type) {
    switch (type) {
    case PT_Pause:
        return QStringLiteral("状态：暂停中");
    case PT_Stop:
        return QStringLiteral("状态：停止中");
    case PT_Play:
    case PT_Resume:
        break;
    }
    return QStringLiteral("状态：播放中");
}
