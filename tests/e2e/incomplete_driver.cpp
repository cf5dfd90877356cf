// SPDX-License-Identifier: MIT
// A library with the driver's export names but one: DataCom. Only the names matter, since a
// host that finds one missing must stop before calling anything.

#define EXPORTED extern "C" __attribute__((visibility("default")))

EXPORTED void SetComInfo() {}
EXPORTED void FlashLocalRegister() {}
EXPORTED void RegistCallBackFuncIntf() {}
EXPORTED void PLCAddressChangeIntef() {}
EXPORTED void QueryFinishFlag() {}
EXPORTED void AddListReadVar() {}
EXPORTED void AddListWriteVar() {}
EXPORTED void AddListOnceReadVar() {}
EXPORTED void ReCreatReadVarList() {}
EXPORTED void GetRegisterData() {}
EXPORTED void SetRegisterData() {}
EXPORTED void ComCommunication() {}
