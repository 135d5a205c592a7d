#!/usr/bin/env python3
"""Writes the corpora of the document import's fuzz targets: docx/ (zip
archives, most of them broken) and docx_xml/ (main parts, most of them
hostile). Run it again after changing it; the files are committed.
    tests/data/fuzz/make_docx_corpus.py
"""
import io
import os
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
MC = 'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"'


def document(body):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<w:document {W} {MC}><w:body>{body}</w:body></w:document>')


GOOD = document('<w:p><w:r><w:t xml:space="preserve">Hello </w:t></w:r>'
                '<w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r></w:p>'
                '<w:p><w:r><w:t>world</w:t><w:tab/><w:t>caf\u00e9 \u201cok\u201d \U0001F600</w:t></w:r></w:p>')


def write(folder, name, data):
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(HERE, folder, name), 'wb') as out:
        out.write(data)


def archive(entries, method=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w', method) as zip_file:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = method
            zip_file.writestr(info, data)
    return buffer.getvalue()


def patch_headers(data, offset_in_local, offset_in_central, value, fmt):
    """Sets one field in the first local header and the first directory entry."""
    data = bytearray(data)
    local = data.find(b'PK\x03\x04')
    central = data.find(b'PK\x01\x02')
    struct.pack_into(fmt, data, local + offset_in_local, value)
    struct.pack_into(fmt, data, central + offset_in_central, value)
    return bytes(data)


def xml_corpus():
    write('docx_xml', 'good.xml', GOOD)
    write('docx_xml', 'empty.xml', '')
    write('docx_xml', 'unclosed.xml', GOOD[:len(GOOD) // 2])
    write('docx_xml', 'mismatched_tags.xml', document('<w:p><w:r><w:t>a</w:r></w:t></w:p>'))
    write('docx_xml', 'entities.xml', document('<w:p><w:r><w:t>&lt;&amp;&#x201C;&#8217;&#0;&bogus;</w:t></w:r></w:p>'))
    write('docx_xml', 'billion_laughs.xml',
          '<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY a "aaaaaaaaaa">'
          + ''.join(f'<!ENTITY {chr(98 + i)} "{("&" + chr(97 + i) + ";") * 10}">' for i in range(8))
          + f']><w:document {W}><w:body><w:p><w:r><w:t>&i;</w:t></w:r></w:p></w:body></w:document>')
    write('docx_xml', 'external_entity.xml',
          f'<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY x SYSTEM "/etc/passwd">]>'
          f'<w:document {W}><w:body><w:p><w:r><w:t>&x;</w:t></w:r></w:p></w:body></w:document>')
    write('docx_xml', 'deep_nesting.xml', document('<w:p><w:r>' + '<a>' * 5000 + '<w:t>deep</w:t>'
                                                   + '</a>' * 5000 + '</w:r></w:p>'))
    write('docx_xml', 'nested_runs.xml', document('<w:p>' + '<w:r><w:t>a' * 500 + '</w:t></w:r>' * 500 + '</w:p>'))
    write('docx_xml', 'fallback.xml', document(
        '<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:t>box</w:t></mc:Choice>'
        '<mc:Fallback><mc:Fallback><w:t>inner</w:t></mc:Fallback><w:t>box</w:t></mc:Fallback>'
        '</mc:AlternateContent></w:r></w:p>'))
    write('docx_xml', 'utf16le.xml', b'\xff\xfe' + GOOD.replace('UTF-8', 'UTF-16').encode('utf-16-le'))
    write('docx_xml', 'utf16be.xml', b'\xfe\xff' + GOOD.replace('UTF-8', 'UTF-16').encode('utf-16-be'))
    write('docx_xml', 'utf16_cut.xml', (b'\xff\xfe' + GOOD.replace('UTF-8', 'UTF-16').encode('utf-16-le'))[:101])
    write('docx_xml', 'bad_utf8.xml', GOOD.encode('utf-8').replace(b'Hello', b'He\xc3\x28\xf0\x9f'))
    write('docx_xml', 'latin1_declared.xml', GOOD.replace('UTF-8', 'ISO-8859-1').encode('latin-1', 'replace'))
    write('docx_xml', 'unknown_encoding.xml', GOOD.replace('UTF-8', 'windows-1252').encode('utf-8'))
    write('docx_xml', 'breaks_only.xml', document('<w:p/>' * 50 + '<w:p><w:r>' + '<w:tab/><w:br/><w:cr/>' * 50
                                                  + '<w:noBreakHyphen/></w:r></w:p>'))


def zip_corpus():
    good = archive([('[Content_Types].xml', '<Types/>'), ('word/document.xml', GOOD)])
    write('docx', 'good.docx', good)
    write('docx', 'stored.docx', archive([('word/document.xml', GOOD)], zipfile.ZIP_STORED))
    write('docx', 'other_case.docx', archive([('Word/Document.XML', GOOD)]))
    write('docx', 'no_main_part.docx', archive([('word/styles.xml', GOOD)]))
    write('docx', 'empty_archive.docx', archive([]))
    write('docx', 'empty_file.docx', b'')
    write('docx', 'not_a_zip.docx', 'Hello world, in plain text.\n')
    write('docx', 'truncated_half.docx', good[:len(good) // 2])
    write('docx', 'truncated_directory.docx', good[:-30])
    crc = zlib.crc32(GOOD.encode('utf-8'))
    write('docx', 'bad_crc.docx', patch_headers(archive([('word/document.xml', GOOD)]), 14, 16, crc ^ 1, '<I'))
    # Bit 0 of the flags: encrypted.
    write('docx', 'encrypted_flag.docx', patch_headers(archive([('word/document.xml', GOOD)]), 6, 8, 1, '<H'))
    # Sizes that lie: the uncompressed size over the limit, and under the truth.
    write('docx', 'declared_huge.docx', patch_headers(archive([('word/document.xml', GOOD)]), 22, 24,
                                                        (64 << 20) + 1, '<I'))
    write('docx', 'declared_short.docx', patch_headers(archive([('word/document.xml', GOOD)]), 22, 24, 10, '<I'))
    write('docx', 'stored_compressed_short.docx',
          patch_headers(archive([('word/document.xml', GOOD)], zipfile.ZIP_STORED), 18, 20, 10, '<I'))
    write('docx', 'unknown_method.docx', patch_headers(archive([('word/document.xml', GOOD)]), 8, 10, 99, '<H'))
    # Over the limit for real: 65 MiB of zeros deflate to some 64 KiB.
    bomb = zlib.compressobj(9, zlib.DEFLATED, -15)
    zeros = bytes(1 << 20)
    data = b''.join(bomb.compress(zeros) for _ in range(65)) + bomb.flush()
    write('docx', 'zip_bomb.docx', raw_archive('word/document.xml', data, 65 << 20, zlib.crc32(bytes(65 << 20))))
    write('docx', 'doctype.docx', archive([('word/document.xml', open(os.path.join(
        HERE, 'docx_xml', 'billion_laughs.xml'), 'rb').read())]))
    write('docx', 'utf16.docx', archive([('word/document.xml', open(os.path.join(
        HERE, 'docx_xml', 'utf16le.xml'), 'rb').read())]))


def raw_archive(name, deflated, size, crc):
    """One deflated entry written byte by byte, for data too large to hold."""
    name = name.encode()
    local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 8, 0, 0x21, crc, len(deflated), size, len(name), 0)
    central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, 8, 0, 0x21, crc, len(deflated), size,
                          len(name), 0, 0, 0, 0, 0, 0)
    body = local + name + deflated
    directory = central + name
    end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(directory), len(body), 0)
    return body + directory + end


if __name__ == '__main__':
    xml_corpus()
    zip_corpus()
