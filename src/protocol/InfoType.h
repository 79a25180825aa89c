#pragma once

// Kind of item shown in a room; the ordinal is what the history store keeps.
enum TInfoType : int {
    IT_PubMes = 0,     // public message
    IT_AloneMes = 1,   // one-to-one message inside a room
    IT_ZhiLin = 2,     // trading instruction
    IT_Notice = 3,     // room notice
    IT_UserLogin = 4,  // member entered
    IT_UserLogout = 5, // member left
};
