/*
 * Base window message: holds its type, name and target, and identifies its class by its own
 * function's address, which subclasses chain through IsKindOf.
 */
#include "ui/message.h"

TMessage::TMessage(int32_t type, const TSharedString& name, TWindow* target)
    : m_type(type), m_name(name), m_target(target)
{
}

TMessage::~TMessage() = default;

TClassId TMessage::GetClassId()
{
    return reinterpret_cast<TClassId>(&TMessage::GetClassId);
}

const char* TMessage::GetClassName() const
{
    return "TMessage";
}

bool TMessage::IsKindOf(TClassId id) const
{
    return id == GetClassId();
}
