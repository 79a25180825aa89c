#pragma once

#include <QOAuth1>

// QOAuth1 with its request signing open to callers: a post with a picture
// is multipart, which QOAuth1's own post() cannot send.
class TWeiboSigner : public QOAuth1 {
public:
    using QOAuth1::QOAuth1;
    using QOAuth1::setup;
};
