// SPDX-License-Identifier: MIT
#ifndef JETTER_BENCH_LOADED_LIBRARY_H
#define JETTER_BENCH_LOADED_LIBRARY_H

// libjetter.so loaded by its file path, each export resolved by its exact name, as a host
// loads it. The function types come from the public header.

#include "jetter/jetter.h"

struct JetterExports {
    decltype(&SetComInfo) setComInfo = nullptr;
    decltype(&RegistCallBackFuncIntf) registCallBackFuncIntf = nullptr;
    decltype(&AddListReadVar) addListReadVar = nullptr;
    decltype(&AddListWriteVar) addListWriteVar = nullptr;
    decltype(&AddListOnceReadVar) addListOnceReadVar = nullptr;
    decltype(&ReCreatReadVarList) reCreatReadVarList = nullptr;
    decltype(&GetRegisterData) getRegisterData = nullptr;
    decltype(&SetRegisterData) setRegisterData = nullptr;
    decltype(&ComCommunication) comCommunication = nullptr;
    decltype(&DataCom) dataCom = nullptr;
};

// Loads the library (or returns the one already loaded); exits the program with a message
// when it cannot be loaded or an export is missing.
const JetterExports &jetter();

// Unloads the library so that the next jetter() call starts with a fresh driver.
void unloadJetter();

#endif
