/*
 * Forwards each handle operation to the TFileData object the handle owns, with fixed results when
 * it holds none. Stdio-like free functions wrap handles as raw pointers and accept null: FileOpen
 * allocates and opens, FileClose frees.
 */
#include "framework/file_handle.h"

// TFileHandle::Open lives in file_system.cpp beside the name resolution it uses.

int TFileHandle::Read(void* buffer, int count)
{
    return m_data ? m_data->Read(buffer, count) : 0;
}

int TFileHandle::Write(const void* buffer, int count)
{
    return m_data ? m_data->Write(buffer, count) : 0;
}

void TFileHandle::Seek(int offset, int origin)
{
    if (m_data)
        m_data->Seek(offset, origin);
}

int TFileHandle::Tell()
{
    return m_data ? m_data->Tell() : -1;
}

int TFileHandle::Size()
{
    return m_data ? m_data->Size() : 0;
}

bool TFileHandle::AtEnd()
{
    return m_data ? m_data->AtEnd() : true;
}

void TFileHandle::Unget()
{
    if (m_data)
        m_data->Unget();
}

// The handle's ownership passes to the caller as a plain pointer, as the
// stdio-like interface promises; FileClose takes it back.
TFileHandle* FileOpen(const char* name, int mode)
{
    if (!name)
        return nullptr;
    // The unique_ptr frees the handle if Open fails; ownership is released only on success.
    auto handle = std::make_unique<TFileHandle>();
    if (!handle->Open(name, mode))
        return nullptr;
    return handle.release();
}

void FileClose(TFileHandle* file)
{
    // Adopting the pointer deletes the handle at the end of this scope, and its member unique_ptr
    // then destroys the file data; null deletes nothing.
    std::unique_ptr<TFileHandle> owned(file);
}

int FileRead(TFileHandle* file, void* buffer, int count)
{
    return file ? file->Read(buffer, count) : 0;
}

int FileWrite(TFileHandle* file, const void* buffer, int count)
{
    return file ? file->Write(buffer, count) : 0;
}

void FileSeek(TFileHandle* file, int offset, int origin)
{
    if (file)
        file->Seek(offset, origin);
}

int FileTell(TFileHandle* file)
{
    return file ? file->Tell() : -1;
}

int FileEof(TFileHandle* file)
{
    return !file || file->AtEnd() ? 1 : 0;
}

int FileGetc(TFileHandle* file)
{
    // For a disk file AtEnd stays false until a read fails, so the Read result decides there.
    if (!file || file->AtEnd())
        return -1;
    unsigned char byte = 0;
    return file->Read(&byte, 1) == 1 ? byte : -1;
}

void FileUngetc(TFileHandle* file)
{
    if (file)
        file->Unget();
}

int FileError(TFileHandle* file)
{
    return !file || !file->IsOpen() ? 1 : 0;
}

char* FileGets(TFileHandle* file, char* buffer, int n)
{
    if (!buffer || n < 1)
        return nullptr;
    int stored = 0;
    while (stored < n - 1) {
        unsigned char byte = 0;
        if (!file || file->Read(&byte, 1) != 1)
            break;
        buffer[stored++] = static_cast<char>(byte);
        // Stopping at a carriage return splits a CR LF pair: "x\r\n" read in binary mode gives
        // "x\r", then "\n" on the next call.
        if (byte == '\n' || byte == '\r')
            break;
    }
    buffer[stored] = '\0';
    if (stored > 0)
        return buffer;
    // Nothing stored: either the end was reached or the buffer holds one byte.
    return n == 1 && file && !file->AtEnd() ? buffer : nullptr;
}
