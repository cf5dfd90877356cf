#include "lists/var_list.h"

#include <QtAlgorithms>

#include <memory>

std::int32_t appendVarCopy(QList<VarInfo *> &list, const VarInfo &var)
{
    std::unique_ptr<VarInfo> copy(new VarInfo(var));
    list.append(copy.get());
    copy.release();
    return list.size();
}

void clearVarList(QList<VarInfo *> &list)
{
    qDeleteAll(list);
    list.clear();
}

void removeHead(QList<VarInfo *> &list)
{
    if (!list.isEmpty())
        delete list.takeFirst();
}

void copyVar(VarInfo &to, const VarInfo &from)
{
    to.hostId = from.hostId;
    to.hostSubId = from.hostSubId;
    to.frameCode = from.frameCode;
    to.framing = from.framing;
    to.checkCode = from.checkCode;
    to.spare = from.spare;
    assignUnlessShared(to.name, from.name);
    assignUnlessShared(to.addressText, from.addressText);
    to.dataType = from.dataType;
    to.address = from.address;
    to.station = from.station;
    to.count = from.count;
    to.param1 = from.param1;
    to.param2 = from.param2;
    assignUnlessShared(to.data, from.data);
}

void rotateHead(QList<VarInfo *> &list)
{
    if (!list.isEmpty())
        list.append(list.takeFirst());
}
