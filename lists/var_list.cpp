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

void rotateHead(QList<VarInfo *> &list)
{
    if (!list.isEmpty())
        list.append(list.takeFirst());
}
