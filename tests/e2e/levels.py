"""Small test levels written in the documented level file form."""

HEADER = ('<?xml version="1.0" encoding="ISO-8859-1"?>\n'
          '<!DOCTYPE persist SYSTEM "persist.dtd">\n'
          '<persist version="0.95">\n<application>\n<version>Vorbix v1.1.00r</version>\n'
          '<comment>\n</comment>\n<type>CGame</type>\n<type>CLevel</type>\n</application>\n')


def _sequence(name, elements):
    lines = ['    <sequence name="%s" size="%d">' % (name, len(elements))]
    lines += ['      <element>%s</element>' % e for e in elements]
    lines.append('    </sequence>')
    return "\n".join(lines)


def level(player=(0, 0), monsters=((-1.5, 0),), balls=(), walls=(), size=2.5):
    v = lambda p: "(%g,%g,0)" % (p[0], p[1])
    body = [
        _sequence("m_BlocksPos", ["%s %s" % (v(a), v(b)) for a, b in walls]),
        _sequence("m_BallsStart", [v(b) for b in balls]),
        '    <member name="m_PlayerStart">%s</member>' % v(player),
        _sequence("m_MonstersStart", [v(m) for m in monsters]),
        '    <member name="m_dSceneSize">%g</member>' % size,
        '    <member name="m_bAutoBorders">1</member>',
        '    <custom></custom>',
    ]
    return (HEADER + '<persist_instances>\n  <instance type="CLevel" id="0">\n' + "\n".join(body) +
            '\n  </instance>\n</persist_instances>\n</persist>\n')


def save_file(level_files, current=0, infos=(), player=""):
    return (HEADER + '<persist_datas size="2">\n  <data type="CGame" id="0">\n' +
            _sequence("m_LevelInfos", list(infos)) + "\n" +
            _sequence("m_LevelFiles", list(level_files)) + "\n" +
            '    <member name="m_iCurrentLevel">%d</member>\n' % current +
            '    <member name="m_PlayerName">%s</member>\n' % player +
            '    <custom></custom>\n  </data>\n</persist_datas>\n<persist_objects>\n</persist_objects>\n'
            '</persist>\n')
