#pragma once

// What an upload carries; the value decides the remote folder and which
// completion report the worker gives.
enum TUploadType {
    UT_RoomImg = 0,   // a picture sent into a room
    UT_ImImg = 1,     // a picture sent in a one-to-one conversation
    UT_ShareFile = 2, // a shared file
};
