-- The support schema `tsql`: the T-SQL function family that translated statements call
-- (tsql.getdate(), tsql.to_text(x, style), tsql.dateadd('day', n, d), …) and + for texts and for
-- dates plus days. The SQL Server provider runs this file when it opens a database (it may run
-- again: every object is created or replaced) and puts tsql last on the search_path.
-- Dates are SQL Server's datetime: day numbers count from 1900-01-01; weeks start on Sunday.
-- The SQL functions that only compute from their arguments are PARALLEL SAFE: the server plans a
-- statement in parallel only when every function it calls (through its views too) is, and a list
-- view's first rows then come from a sorted parallel read of its table rather than from a join of
-- every row.
CREATE EXTENSION IF NOT EXISTS citext;
CREATE SCHEMA IF NOT EXISTS tsql;

CREATE OR REPLACE FUNCTION tsql.getdate() RETURNS timestamp(3)
  LANGUAGE sql STABLE AS $$ SELECT statement_timestamp()::timestamp(3) $$;
CREATE OR REPLACE FUNCTION tsql.getutcdate() RETURNS timestamp(3)
  LANGUAGE sql STABLE AS $$ SELECT (statement_timestamp() AT TIME ZONE 'UTC')::timestamp(3) $$;

-- @@IDENTITY: the last identity value this session assigned, Null before any.
CREATE OR REPLACE FUNCTION tsql.identity() RETURNS bigint LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  RETURN lastval();
EXCEPTION WHEN object_not_in_prerequisite_state THEN
  RETURN NULL;
END $$;

-- CONVERT(datetime, x[, style]) and CAST(x AS datetime).
CREATE OR REPLACE FUNCTION tsql.to_datetime(v double precision) RETURNS timestamp(3)
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT (timestamp '1900-01-01' + v * interval '1 day')::timestamp(3) $$;
CREATE OR REPLACE FUNCTION tsql.to_datetime(v numeric) RETURNS timestamp(3)
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT tsql.to_datetime(v::double precision) $$;
CREATE OR REPLACE FUNCTION tsql.to_datetime(v integer) RETURNS timestamp(3)
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT (timestamp '1900-01-01' + v * interval '1 day')::timestamp(3) $$;
CREATE OR REPLACE FUNCTION tsql.to_datetime(v timestamp, style integer DEFAULT 0) RETURNS timestamp(3)
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT v::timestamp(3) $$;
CREATE OR REPLACE FUNCTION tsql.to_datetime(v text, style integer DEFAULT 0) RETURNS timestamp(3)
  LANGUAGE plpgsql STABLE STRICT SET datestyle = 'ISO, MDY' AS $$
DECLARE
  f text := CASE style
    WHEN 101 THEN 'MM/DD/YYYY' WHEN 102 THEN 'YYYY.MM.DD' WHEN 103 THEN 'DD/MM/YYYY'
    WHEN 104 THEN 'DD.MM.YYYY' WHEN 105 THEN 'DD-MM-YYYY' WHEN 110 THEN 'MM-DD-YYYY'
    WHEN 111 THEN 'YYYY/MM/DD' WHEN 112 THEN 'YYYYMMDD' WHEN 23 THEN 'YYYY-MM-DD'
    WHEN 120 THEN 'YYYY-MM-DD HH24:MI:SS' WHEN 121 THEN 'YYYY-MM-DD HH24:MI:SS.MS'
    WHEN 126 THEN 'YYYY-MM-DD"T"HH24:MI:SS.MS' ELSE NULL END;
BEGIN
  IF style NOT IN (0, 100) AND f IS NULL THEN
    RAISE EXCEPTION '% is not a valid style number when converting to datetime.', style USING ERRCODE = '22023';
  END IF;
  IF f IS NULL THEN
    RETURN trim(v)::timestamp(3);
  END IF;
  RETURN to_timestamp(trim(v), f)::timestamp(3);
END $$;

-- CONVERT(int, x): numbers are cut towards zero, dates rounded to the nearest day number.
CREATE OR REPLACE FUNCTION tsql.to_int(v double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT trunc(v)::integer $$;
CREATE OR REPLACE FUNCTION tsql.to_int(v numeric) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT trunc(v)::integer $$;
CREATE OR REPLACE FUNCTION tsql.to_int(v integer) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION tsql.to_int(v bigint) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT v::integer $$;
CREATE OR REPLACE FUNCTION tsql.to_int(v text) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT trim(v)::integer $$;

-- CONVERT(float, x): a date is its day number with the time as a fraction.
CREATE OR REPLACE FUNCTION tsql.to_float(v timestamp) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT extract(epoch FROM v - timestamp '1900-01-01')::double precision / 86400 $$;
CREATE OR REPLACE FUNCTION tsql.to_float(v double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION tsql.to_float(v text) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT trim(v)::double precision $$;

CREATE OR REPLACE FUNCTION tsql.to_int(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT round(tsql.to_float(v))::integer $$;

-- CONVERT(varchar[(n)], x[, style]): dates in the style's layout, cut to n characters.
CREATE OR REPLACE FUNCTION tsql.to_text(v timestamp, style integer DEFAULT 0, len integer DEFAULT NULL) RETURNS citext
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  r text;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  r := CASE coalesce(style, 0)
    WHEN 0 THEN NULL WHEN 100 THEN NULL
    WHEN 101 THEN to_char(v, 'MM/DD/YYYY') WHEN 102 THEN to_char(v, 'YYYY.MM.DD')
    WHEN 103 THEN to_char(v, 'DD/MM/YYYY') WHEN 104 THEN to_char(v, 'DD.MM.YYYY')
    WHEN 105 THEN to_char(v, 'DD-MM-YYYY') WHEN 108 THEN to_char(v, 'HH24:MI:SS')
    WHEN 110 THEN to_char(v, 'MM-DD-YYYY') WHEN 111 THEN to_char(v, 'YYYY/MM/DD')
    WHEN 112 THEN to_char(v, 'YYYYMMDD') WHEN 23 THEN to_char(v, 'YYYY-MM-DD')
    WHEN 120 THEN to_char(v, 'YYYY-MM-DD HH24:MI:SS') WHEN 121 THEN to_char(v, 'YYYY-MM-DD HH24:MI:SS.MS')
    WHEN 126 THEN to_char(v, 'YYYY-MM-DD"T"HH24:MI:SS.MS')
    ELSE NULL END;
  IF r IS NULL THEN
    IF coalesce(style, 0) NOT IN (0, 100) THEN
      RAISE EXCEPTION '% is not a valid style number when converting from datetime to a character string.', style
        USING ERRCODE = '22023';
    END IF;
    -- "Jan  5 2024  9:07AM"
    r := to_char(v, 'Mon ') || lpad(to_char(v, 'FMDD'), 2) || to_char(v, ' YYYY ') ||
         lpad(to_char(v, 'FMHH12'), 2) || to_char(v, ':MIAM');
  END IF;
  RETURN CASE WHEN len IS NULL THEN r ELSE left(r, len) END;
END $$;
CREATE OR REPLACE FUNCTION tsql.to_text(v text, style integer DEFAULT 0, len integer DEFAULT NULL) RETURNS citext
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT (CASE WHEN len IS NULL THEN v ELSE left(v, len) END)::citext $$;
CREATE OR REPLACE FUNCTION tsql.to_text(v numeric, style integer DEFAULT 0, len integer DEFAULT NULL) RETURNS citext
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT tsql.to_text(v::text, style, len) $$;
CREATE OR REPLACE FUNCTION tsql.to_text(v double precision, style integer DEFAULT 0, len integer DEFAULT NULL) RETURNS citext
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT tsql.to_text(v::text, style, len) $$;
CREATE OR REPLACE FUNCTION tsql.to_text(v integer, style integer DEFAULT 0, len integer DEFAULT NULL) RETURNS citext
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT tsql.to_text(v::text, style, len) $$;
CREATE OR REPLACE FUNCTION tsql.to_text(v bigint, style integer DEFAULT 0, len integer DEFAULT NULL) RETURNS citext
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT tsql.to_text(v::text, style, len) $$;

-- Texts: LEN leaves out trailing blanks; CHARINDEX compares without regard to case, and texts
-- come back as citext so that comparing them does too.
CREATE OR REPLACE FUNCTION tsql.len(v text) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT length(rtrim(v, ' ')) $$;
CREATE OR REPLACE FUNCTION tsql.len(v numeric) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT length(v::text) $$;
CREATE OR REPLACE FUNCTION tsql.datalength(v text) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT octet_length(v) $$;
CREATE OR REPLACE FUNCTION tsql."left"(v text, n integer) RETURNS citext
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT left(v, greatest(n, 0))::citext $$;
CREATE OR REPLACE FUNCTION tsql."right"(v text, n integer) RETURNS citext
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT right(v, greatest(n, 0))::citext $$;
-- The program's lower case of every letter (com::FoldCase, which a Jet file's bv_lower gives), the
-- form a match without regard to case compares, whatever the database's locale (lower() under
-- the C locale folds ASCII alone, and other locales stop at the letters they know).
-- >>> scripts/make-case-table --sql
-- bv_lower_table(text): every letter in lower case by Unicode 14.0.0's simple mapping, as
-- the program lowers it (com::FoldCase), whatever the server has. Generated by
-- scripts/make-case-table --sql; do not edit.
CREATE OR REPLACE FUNCTION tsql.bv_lower_table(v text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT translate(v,
    'abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ!"#$%&''()*+,-./0123456789:;<=>?@[\]^_`{|}~ßàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿāăąćĉċčďđēĕėęěĝğġģĥħĩīĭįıĳĵķĸĺļľŀłńņňŉŋōŏőœŕŗřśŝşšţťŧũūŭůűųŵŷźżžſÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞĀĂĄĆĈĊČĎĐĒĔĖĘĚĜĞĠĢĤĦĨĪĬĮİĲĴĶĹĻĽĿŁŃŅŇŊŌŎŐŒŔŖŘŚŜŞŠŢŤŦŨŪŬŮŰŲŴŶŸŹŻŽͱͳʹͷͺͻͼͽΐάέήίΰαβγδεζηθικλμνξοπρστυφχψωϊϋόύώϐϑϒϓϔϕϖϗϙϛϝϟϡϣϥϧϩϫϭϯϰϱϲϳϵϸϻϼͰͲͶͿΆΈΉΊΌΎΏΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩΪΫςϏϘϚϜϞϠϢϤϦϨϪϬϮϴϷϹϺϽϾϿабвгдежзийклмнопрстуфхцчшщъыьэюяѐёђѓєѕіїјљњћќѝўџѡѣѥѧѩѫѭѯѱѳѵѷѹѻѽѿҁҋҍҏґғҕҗҙқҝҟҡңҥҧҩҫҭүұҳҵҷҹһҽҿӂӄӆӈӊӌӎӏӑӓӕӗәӛӝӟӡӣӥӧөӫӭӯӱӳӵӷӹӻӽӿԁԃԅԇԉԋԍԏԑԓԕԗԙԛԝԟԡԣԥԧԩԫԭԯЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯѠѢѤѦѨѪѬѮѰѲѴѶѸѺѼѾҀҊҌҎҐҒҔҖҘҚҜҞҠҢҤҦҨҪҬҮҰҲҴҶҸҺҼҾӀӁӃӅӇӉӋӍӐӒӔӖӘӚӜӞӠӢӤӦӨӪӬӮӰӲӴӶӸӺӼӾԀԂԄԆԈԊԌԎԐԒԔԖԘԚԜԞԠԢԤԦԨԪԬԮƀƃƅƈƌƍƒƕƙƚƛƞơƣƥƨƪƫƭưƴƶƹƺƻƽƾƿǀǁǂǃǆǉǌǎǐǒǔǖǘǚǜǝǟǡǣǥǧǩǫǭǯǰǳǵǹǻǽǿȁȃȅȇȉȋȍȏȑȓȕȗșțȝȟȡȣȥȧȩȫȭȯȱȳȴȵȶȷȸȹȼȿɀɂɇɉɋɍɏƁƂƄƆƇƉƊƋƎƏƐƑƓƔƖƗƘƜƝƟƠƢƤƦƧƩƬƮƯƱƲƳƵƷƸƼǄǅǇǈǊǋǍǏǑǓǕǗǙǛǞǠǢǤǦǨǪǬǮǱǲǴǶǷǸǺǼǾȀȂȄȆȈȊȌȎȐȒȔȖȘȚȜȞȠȢȤȦȨȪȬȮȰȲȺȻȽȾɁɃɄɅɆɈɊɌɎԱԲԳԴԵԶԷԸԹԺԻԼԽԾԿՀՁՂՃՄՅՆՇՈՉՊՋՌՍՎՏՐՑՒՓՔՕՖႠႡႢႣႤႥႦႧႨႩႪႫႬႭႮႯႰႱႲႳႴႵႶႷႸႹႺႻႼႽႾႿჀჁჂჃჄჅჇჍᎠᎡᎢᎣᎤᎥᎦᎧᎨᎩᎪᎫᎬᎭᎮᎯᎰᎱᎲᎳᎴᎵᎶᎷᎸᎹᎺᎻᎼᎽᎾᎿᏀᏁᏂᏃᏄᏅᏆᏇᏈᏉᏊᏋᏌᏍᏎᏏᏐᏑᏒᏓᏔᏕᏖᏗᏘᏙᏚᏛᏜᏝᏞᏟᏠᏡᏢᏣᏤᏥᏦᏧᏨᏩᏪᏫᏬᏭᏮᏯᏰᏱᏲᏳᏴᏵᲐᲑᲒᲓᲔᲕᲖᲗᲘᲙᲚᲛᲜᲝᲞᲟᲠᲡᲢᲣᲤᲥᲦᲧᲨᲩᲪᲫᲬᲭᲮᲯᲰᲱᲲᲳᲴᲵᲶᲷᲸᲹᲺᲽᲾᲿḀḂḄḆḈḊḌḎḐḒḔḖḘḚḜḞḠḢḤḦḨḪḬḮḰḲḴḶḸḺḼḾṀṂṄṆṈṊṌṎṐṒṔṖṘṚṜṞṠṢṤṦṨṪṬṮṰṲṴṶṸṺṼṾẀẂẄẆẈẊẌẎẐẒẔẞẠẢẤẦẨẪẬẮẰẲẴẶẸẺẼẾỀỂỄỆỈỊỌỎỐỒỔỖỘỚỜỞỠỢỤỦỨỪỬỮỰỲỴỶỸỺỼỾἈἉἊἋἌἍἎἏἘἙἚἛἜἝἨἩἪἫἬἭἮἯἸἹἺἻἼἽἾἿὈὉὊὋὌὍὙὛὝὟὨὩὪὫὬὭὮὯᾈᾉᾊᾋᾌᾍᾎᾏᾘᾙᾚᾛᾜᾝᾞᾟᾨᾩᾪᾫᾬᾭᾮᾯᾸᾹᾺΆᾼῈΈῊΉῌῘῙῚΊῨῩῪΎῬῸΌῺΏῼΩKÅℲⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫⅬⅭⅮⅯↃⒶⒷⒸⒹⒺⒻⒼⒽⒾⒿⓀⓁⓂⓃⓄⓅⓆⓇⓈⓉⓊⓋⓌⓍⓎⓏⰀⰁⰂⰃⰄⰅⰆⰇⰈⰉⰊⰋⰌⰍⰎⰏⰐⰑⰒⰓⰔⰕⰖⰗⰘⰙⰚⰛⰜⰝⰞⰟⰠⰡⰢⰣⰤⰥⰦⰧⰨⰩⰪⰫⰬⰭⰮⰯⱠⱢⱣⱤⱧⱩⱫⱭⱮⱯⱰⱲⱵⱾⱿⲀⲂⲄⲆⲈⲊⲌⲎⲐⲒⲔⲖⲘⲚⲜⲞⲠⲢⲤⲦⲨⲪⲬⲮⲰⲲⲴⲶⲸⲺⲼⲾⳀⳂⳄⳆⳈⳊⳌⳎⳐⳒⳔⳖⳘⳚⳜⳞⳠⳢⳫⳭⳲꙀꙂꙄꙆꙈꙊꙌꙎꙐꙒꙔꙖꙘꙚꙜꙞꙠꙢꙤꙦꙨꙪꙬꚀꚂꚄꚆꚈꚊꚌꚎꚐꚒꚔꚖꚘꚚꜢꜤꜦꜨꜪꜬꜮꜲꜴꜶꜸꜺꜼꜾꝀꝂꝄꝆꝈꝊꝌꝎꝐꝒꝔꝖꝘꝚꝜꝞꝠꝢꝤꝦꝨꝪꝬꝮꝹꝻꝽꝾꞀꞂꞄꞆꞋꞍꞐꞒꞖꞘꞚꞜꞞꞠꞢꞤꞦꞨꞪꞫꞬꞭꞮꞰꞱꞲꞳꞴꞶꞸꞺꞼꞾꟀꟂꟄꟅꟆꟇꟉꟐꟖꟘꟵＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ𐐀𐐁𐐂𐐃𐐄𐐅𐐆𐐇𐐈𐐉𐐊𐐋𐐌𐐍𐐎𐐏𐐐𐐑𐐒𐐓𐐔𐐕𐐖𐐗𐐘𐐙𐐚𐐛𐐜𐐝𐐞𐐟𐐠𐐡𐐢𐐣𐐤𐐥𐐦𐐧𐒰𐒱𐒲𐒳𐒴𐒵𐒶𐒷𐒸𐒹𐒺𐒻𐒼𐒽𐒾𐒿𐓀𐓁𐓂𐓃𐓄𐓅𐓆𐓇𐓈𐓉𐓊𐓋𐓌𐓍𐓎𐓏𐓐𐓑𐓒𐓓𐕰𐕱𐕲𐕳𐕴𐕵𐕶𐕷𐕸𐕹𐕺𐕼𐕽𐕾𐕿𐖀𐖁𐖂𐖃𐖄𐖅𐖆𐖇𐖈𐖉𐖊𐖌𐖍𐖎𐖏𐖐𐖑𐖒𐖔𐖕𐲀𐲁𐲂𐲃𐲄𐲅𐲆𐲇𐲈𐲉𐲊𐲋𐲌𐲍𐲎𐲏𐲐𐲑𐲒𐲓𐲔𐲕𐲖𐲗𐲘𐲙𐲚𐲛𐲜𐲝𐲞𐲟𐲠𐲡𐲢𐲣𐲤𐲥𐲦𐲧𐲨𐲩𐲪𐲫𐲬𐲭𐲮𐲯𐲰𐲱𐲲𑢠𑢡𑢢𑢣𑢤𑢥𑢦𑢧𑢨𑢩𑢪𑢫𑢬𑢭𑢮𑢯𑢰𑢱𑢲𑢳𑢴𑢵𑢶𑢷𑢸𑢹𑢺𑢻𑢼𑢽𑢾𑢿𖹀𖹁𖹂𖹃𖹄𖹅𖹆𖹇𖹈𖹉𖹊𖹋𖹌𖹍𖹎𖹏𖹐𖹑𖹒𖹓𖹔𖹕𖹖𖹗𖹘𖹙𖹚𖹛𖹜𖹝𖹞𖹟𞤀𞤁𞤂𞤃𞤄𞤅𞤆𞤇𞤈𞤉𞤊𞤋𞤌𞤍𞤎𞤏𞤐𞤑𞤒𞤓𞤔𞤕𞤖𞤗𞤘𞤙𞤚𞤛𞤜𞤝𞤞𞤟𞤠𞤡',
    'abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz!"#$%&''()*+,-./0123456789:;<=>?@[\]^_`{|}~ßàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿāăąćĉċčďđēĕėęěĝğġģĥħĩīĭįıĳĵķĸĺļľŀłńņňŉŋōŏőœŕŗřśŝşšţťŧũūŭůűųŵŷźżžſàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþāăąćĉċčďđēĕėęěĝğġģĥħĩīĭįiĳĵķĺļľŀłńņňŋōŏőœŕŗřśŝşšţťŧũūŭůűųŵŷÿźżžͱͳʹͷͺͻͼͽΐάέήίΰαβγδεζηθικλμνξοπρστυφχψωϊϋόύώϐϑϒϓϔϕϖϗϙϛϝϟϡϣϥϧϩϫϭϯϰϱϲϳϵϸϻϼͱͳͷϳάέήίόύώαβγδεζηθικλμνξοπρστυφχψωϊϋσϗϙϛϝϟϡϣϥϧϩϫϭϯθϸϲϻͻͼͽабвгдежзийклмнопрстуфхцчшщъыьэюяѐёђѓєѕіїјљњћќѝўџѡѣѥѧѩѫѭѯѱѳѵѷѹѻѽѿҁҋҍҏґғҕҗҙқҝҟҡңҥҧҩҫҭүұҳҵҷҹһҽҿӂӄӆӈӊӌӎӏӑӓӕӗәӛӝӟӡӣӥӧөӫӭӯӱӳӵӷӹӻӽӿԁԃԅԇԉԋԍԏԑԓԕԗԙԛԝԟԡԣԥԧԩԫԭԯѐёђѓєѕіїјљњћќѝўџабвгдежзийклмнопрстуфхцчшщъыьэюяѡѣѥѧѩѫѭѯѱѳѵѷѹѻѽѿҁҋҍҏґғҕҗҙқҝҟҡңҥҧҩҫҭүұҳҵҷҹһҽҿӏӂӄӆӈӊӌӎӑӓӕӗәӛӝӟӡӣӥӧөӫӭӯӱӳӵӷӹӻӽӿԁԃԅԇԉԋԍԏԑԓԕԗԙԛԝԟԡԣԥԧԩԫԭԯƀƃƅƈƌƍƒƕƙƚƛƞơƣƥƨƪƫƭưƴƶƹƺƻƽƾƿǀǁǂǃǆǉǌǎǐǒǔǖǘǚǜǝǟǡǣǥǧǩǫǭǯǰǳǵǹǻǽǿȁȃȅȇȉȋȍȏȑȓȕȗșțȝȟȡȣȥȧȩȫȭȯȱȳȴȵȶȷȸȹȼȿɀɂɇɉɋɍɏɓƃƅɔƈɖɗƌǝəɛƒɠɣɩɨƙɯɲɵơƣƥʀƨʃƭʈưʊʋƴƶʒƹƽǆǆǉǉǌǌǎǐǒǔǖǘǚǜǟǡǣǥǧǩǫǭǯǳǳǵƕƿǹǻǽǿȁȃȅȇȉȋȍȏȑȓȕȗșțȝȟƞȣȥȧȩȫȭȯȱȳⱥȼƚⱦɂƀʉʌɇɉɋɍɏաբգդեզէըթժիլխծկհձղճմյնշոչպջռսվտրցւփքօֆⴀⴁⴂⴃⴄⴅⴆⴇⴈⴉⴊⴋⴌⴍⴎⴏⴐⴑⴒⴓⴔⴕⴖⴗⴘⴙⴚⴛⴜⴝⴞⴟⴠⴡⴢⴣⴤⴥⴧⴭꭰꭱꭲꭳꭴꭵꭶꭷꭸꭹꭺꭻꭼꭽꭾꭿꮀꮁꮂꮃꮄꮅꮆꮇꮈꮉꮊꮋꮌꮍꮎꮏꮐꮑꮒꮓꮔꮕꮖꮗꮘꮙꮚꮛꮜꮝꮞꮟꮠꮡꮢꮣꮤꮥꮦꮧꮨꮩꮪꮫꮬꮭꮮꮯꮰꮱꮲꮳꮴꮵꮶꮷꮸꮹꮺꮻꮼꮽꮾꮿᏸᏹᏺᏻᏼᏽაბგდევზთიკლმნოპჟრსტუფქღყშჩცძწჭხჯჰჱჲჳჴჵჶჷჸჹჺჽჾჿḁḃḅḇḉḋḍḏḑḓḕḗḙḛḝḟḡḣḥḧḩḫḭḯḱḳḵḷḹḻḽḿṁṃṅṇṉṋṍṏṑṓṕṗṙṛṝṟṡṣṥṧṩṫṭṯṱṳṵṷṹṻṽṿẁẃẅẇẉẋẍẏẑẓẕßạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹỻỽỿἀἁἂἃἄἅἆἇἐἑἒἓἔἕἠἡἢἣἤἥἦἧἰἱἲἳἴἵἶἷὀὁὂὃὄὅὑὓὕὗὠὡὢὣὤὥὦὧᾀᾁᾂᾃᾄᾅᾆᾇᾐᾑᾒᾓᾔᾕᾖᾗᾠᾡᾢᾣᾤᾥᾦᾧᾰᾱὰάᾳὲέὴήῃῐῑὶίῠῡὺύῥὸόὼώῳωkåⅎⅰⅱⅲⅳⅴⅵⅶⅷⅸⅹⅺⅻⅼⅽⅾⅿↄⓐⓑⓒⓓⓔⓕⓖⓗⓘⓙⓚⓛⓜⓝⓞⓟⓠⓡⓢⓣⓤⓥⓦⓧⓨⓩⰰⰱⰲⰳⰴⰵⰶⰷⰸⰹⰺⰻⰼⰽⰾⰿⱀⱁⱂⱃⱄⱅⱆⱇⱈⱉⱊⱋⱌⱍⱎⱏⱐⱑⱒⱓⱔⱕⱖⱗⱘⱙⱚⱛⱜⱝⱞⱟⱡɫᵽɽⱨⱪⱬɑɱɐɒⱳⱶȿɀⲁⲃⲅⲇⲉⲋⲍⲏⲑⲓⲕⲗⲙⲛⲝⲟⲡⲣⲥⲧⲩⲫⲭⲯⲱⲳⲵⲷⲹⲻⲽⲿⳁⳃⳅⳇⳉⳋⳍⳏⳑⳓⳕⳗⳙⳛⳝⳟⳡⳣⳬⳮⳳꙁꙃꙅꙇꙉꙋꙍꙏꙑꙓꙕꙗꙙꙛꙝꙟꙡꙣꙥꙧꙩꙫꙭꚁꚃꚅꚇꚉꚋꚍꚏꚑꚓꚕꚗꚙꚛꜣꜥꜧꜩꜫꜭꜯꜳꜵꜷꜹꜻꜽꜿꝁꝃꝅꝇꝉꝋꝍꝏꝑꝓꝕꝗꝙꝛꝝꝟꝡꝣꝥꝧꝩꝫꝭꝯꝺꝼᵹꝿꞁꞃꞅꞇꞌɥꞑꞓꞗꞙꞛꞝꞟꞡꞣꞥꞧꞩɦɜɡɬɪʞʇʝꭓꞵꞷꞹꞻꞽꞿꟁꟃꞔʂᶎꟈꟊꟑꟗꟙꟶａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ𐐨𐐩𐐪𐐫𐐬𐐭𐐮𐐯𐐰𐐱𐐲𐐳𐐴𐐵𐐶𐐷𐐸𐐹𐐺𐐻𐐼𐐽𐐾𐐿𐑀𐑁𐑂𐑃𐑄𐑅𐑆𐑇𐑈𐑉𐑊𐑋𐑌𐑍𐑎𐑏𐓘𐓙𐓚𐓛𐓜𐓝𐓞𐓟𐓠𐓡𐓢𐓣𐓤𐓥𐓦𐓧𐓨𐓩𐓪𐓫𐓬𐓭𐓮𐓯𐓰𐓱𐓲𐓳𐓴𐓵𐓶𐓷𐓸𐓹𐓺𐓻𐖗𐖘𐖙𐖚𐖛𐖜𐖝𐖞𐖟𐖠𐖡𐖣𐖤𐖥𐖦𐖧𐖨𐖩𐖪𐖫𐖬𐖭𐖮𐖯𐖰𐖱𐖳𐖴𐖵𐖶𐖷𐖸𐖹𐖻𐖼𐳀𐳁𐳂𐳃𐳄𐳅𐳆𐳇𐳈𐳉𐳊𐳋𐳌𐳍𐳎𐳏𐳐𐳑𐳒𐳓𐳔𐳕𐳖𐳗𐳘𐳙𐳚𐳛𐳜𐳝𐳞𐳟𐳠𐳡𐳢𐳣𐳤𐳥𐳦𐳧𐳨𐳩𐳪𐳫𐳬𐳭𐳮𐳯𐳰𐳱𐳲𑣀𑣁𑣂𑣃𑣄𑣅𑣆𑣇𑣈𑣉𑣊𑣋𑣌𑣍𑣎𑣏𑣐𑣑𑣒𑣓𑣔𑣕𑣖𑣗𑣘𑣙𑣚𑣛𑣜𑣝𑣞𑣟𖹠𖹡𖹢𖹣𖹤𖹥𖹦𖹧𖹨𖹩𖹪𖹫𖹬𖹭𖹮𖹯𖹰𖹱𖹲𖹳𖹴𖹵𖹶𖹷𖹸𖹹𖹺𖹻𖹼𖹽𖹾𖹿𞤢𞤣𞤤𞤥𞤦𞤧𞤨𞤩𞤪𞤫𞤬𞤭𞤮𞤯𞤰𞤱𞤲𞤳𞤴𞤵𞤶𞤷𞤸𞤹𞤺𞤻𞤼𞤽𞤾𞤿𞥀𞥁𞥂𞥃') $$;
-- How many characters from U+0080 to the end of the second plane the table changes: a server's
-- ICU that changes as many, each as the table does, lowers letter for letter as the program.
CREATE OR REPLACE FUNCTION tsql.bv_lower_table_changes() RETURNS integer
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 1408 $$;
-- <<< scripts/make-case-table --sql
-- bv_casefold_letters(text): that lower case, by the table until the choice below (made once
-- every function that calls it exists) says otherwise.
DO $boot$
BEGIN
  IF to_regprocedure('tsql.bv_casefold_letters(text)') IS NULL THEN
    CREATE FUNCTION tsql.bv_casefold_letters(v text) RETURNS text
      LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $b$ SELECT tsql.bv_lower_table(v) $b$;
  END IF;
END $boot$;
-- bv_casefold(text): that lower case, a text of ASCII alone (as many bytes as characters) lowered
-- under the C collation, which is quick. The translator's `col LIKE p` compares both sides in it,
-- and the prefix index beside each text index holds it. Not declared strict, so that the server
-- can write its body into the statement (Null gives Null).
CREATE OR REPLACE FUNCTION tsql.bv_casefold_ascii(v text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT lower(v COLLATE "C") $$;
CREATE OR REPLACE FUNCTION tsql.bv_casefold(v text) RETURNS text
  LANGUAGE sql IMMUTABLE CALLED ON NULL INPUT PARALLEL SAFE AS $$
  SELECT CASE WHEN octet_length(v) = length(v) THEN tsql.bv_casefold_ascii(v) ELSE tsql.bv_casefold_letters(v) END $$;
-- bv_lower(text): the same lower case, which a match criterion written for both engines compares
-- the two sides in. Not strict, as bv_casefold.
CREATE OR REPLACE FUNCTION tsql.bv_lower(v text) RETURNS text
  LANGUAGE sql IMMUTABLE CALLED ON NULL INPUT PARALLEL SAFE AS $$ SELECT tsql.bv_casefold(v) $$;
-- bv_fold(text, …): the texts that are not Null, "|" between them, folded for searching as the
-- program folds a text (com::FoldForSearch, which a Jet file calls as the same function): every
-- letter lowered as bv_lower lowers it, then the Latin letters of Latin-1 and Latin Extended-A
-- without their marks; æ, œ, ß, þ and ĳ become two letters. One call folds all the columns a
-- search looks in.
DROP FUNCTION IF EXISTS tsql.bv_fold(text);
CREATE OR REPLACE FUNCTION tsql.bv_fold(VARIADIC v text[]) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT replace(replace(replace(replace(replace(replace(replace(replace(replace(translate(tsql.bv_lower(array_to_string(v, '|')), 'ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝàáâãäåçèéêëìíîïðñòóôõöøùúûüýÿĀāĂăĄąĆćĈĉĊċČčĎďĐđĒēĔĕĖėĘęĚěĜĝĞğĠġĢģĤĥĦħĨĩĪīĬĭĮįİıĴĵĶķĸĹĺĻļĽľĿŀŁłŃńŅņŇňŉŊŋŌōŎŏŐőŔŕŖŗŘřŚśŜŝŞşŠšŢţŤťŦŧŨũŪūŬŭŮůŰűŲųŴŵŶŷŸŹźŻżŽžſ',
    'aaaaaaceeeeiiiidnoooooouuuuyaaaaaaceeeeiiiidnoooooouuuuyyaaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiijjkkkllllllllllnnnnnnnnnoooooorrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs'), 'Æ', 'ae'), 'æ', 'ae'), 'Þ', 'th'), 'þ', 'th'), 'ß', 'ss'), 'Ĳ', 'ij'), 'ĳ', 'ij'), 'Œ', 'oe'), 'œ', 'oe') $$;
-- The mark of the case map the indexes over bv_casefold and bv_fold were last built under, and
-- whether the database's indexes are in it.
CREATE OR REPLACE FUNCTION tsql.bv_casefold_mark() RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT 'case map ' || (SELECT md5(prosrc) FROM pg_proc WHERE oid = 'tsql.bv_lower_table(text)'::regprocedure) ||
         ', fold ' || (SELECT md5(prosrc) FROM pg_proc WHERE oid = 'tsql.bv_fold(text[])'::regprocedure) ||
         coalesce(', ICU ' || (SELECT pg_collation_actual_version(oid) FROM pg_collation WHERE collname = 'und-x-icu'), ', no ICU') $$;
CREATE OR REPLACE FUNCTION tsql.bv_casefold_indexes_current() RETURNS boolean
  LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT obj_description('tsql.bv_casefold_letters(text)'::regprocedure, 'pg_proc') IS NOT DISTINCT FROM tsql.bv_casefold_mark() $$;
-- bv_casefold_letters(text): that lower case, under the ICU root collation where the server has
-- ICU and it lowers as the table does (quick; given "İ" as "i" and both sigmas as "σ" first,
-- the letters its full mapping treats otherwise: "i" and a combining dot, a final "ς"), else by
-- the table. The prefix index beside each text index holds its results, and an index over bv_fold
-- would hold them too. The choice is made again, and every index over bv_casefold or bv_fold
-- rebuilt in the schema's transaction, when the function's mark (the table, bv_fold, and the
-- server's ICU: bv_casefold_mark) is not the one it was made under: a database older than this
-- one, a table made anew, a server whose ICU changed. A login that may not rebuild an index
-- leaves the mark as it was (bv_casefold_indexes_current is false): the provider's sessions then
-- compare without those indexes until one that may rebuild them opens the database.
DO $do$
DECLARE
  icu_version text := (SELECT pg_collation_actual_version(oid) FROM pg_collation WHERE collname = 'und-x-icu');
  mark text := tsql.bv_casefold_mark();
  icu boolean := false;
  r record;
  rebuilt boolean := true;
BEGIN
  IF obj_description(to_regprocedure('tsql.bv_casefold_letters(text)'), 'pg_proc') IS NOT DISTINCT FROM mark THEN
    RETURN;
  END IF;
  IF icu_version IS NOT NULL THEN
    EXECUTE $q$
      SELECT n = tsql.bv_lower_table_changes()
             AND tsql.bv_lower_table(s) = lower(replace(replace(replace(s, 'İ', 'i'), 'Σ', 'σ'), 'ς', 'σ') COLLATE "und-x-icu")
        FROM (SELECT count(*) AS n, string_agg(chr(c), '' ORDER BY c) AS s
                FROM generate_series(128, 131071) c
               WHERE c NOT BETWEEN 55296 AND 57343
                 AND lower(replace(replace(replace(chr(c), 'İ', 'i'), 'Σ', 'σ'), 'ς', 'σ') COLLATE "und-x-icu") <> chr(c)) changed $q$
      INTO icu;
  END IF;
  IF icu THEN
    EXECUTE $f$CREATE OR REPLACE FUNCTION tsql.bv_casefold_letters(v text) RETURNS text
      LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $b$ SELECT lower(replace(replace(replace(v, 'İ', 'i'), 'Σ', 'σ'), 'ς', 'σ') COLLATE "und-x-icu") $b$$f$;
  ELSE
    EXECUTE $f$CREATE OR REPLACE FUNCTION tsql.bv_casefold_letters(v text) RETURNS text
      LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $b$ SELECT tsql.bv_lower_table(v) $b$$f$;
  END IF;
  FOR r IN SELECT i.indexrelid::regclass AS idx FROM pg_index i WHERE (pg_get_indexdef(i.indexrelid) LIKE '%bv_casefold(%'
                                                                  OR pg_get_indexdef(i.indexrelid) LIKE '%bv_fold(%') LOOP
    BEGIN
      EXECUTE format('REINDEX INDEX %s', r.idx);
    EXCEPTION WHEN insufficient_privilege THEN
      rebuilt := false;  -- made again at the next opening, by the table's owner perhaps
    END;
  END LOOP;
  IF rebuilt THEN
    EXECUTE format('COMMENT ON FUNCTION tsql.bv_casefold_letters(text) IS %L', mark);
  END IF;
END $do$;
-- While the indexes over bv_casefold wait for their rebuild (bv_casefold_indexes_current is
-- false), the provider puts tsql_unindexed before tsql on its sessions' search path: the same
-- lower case, written so that no such index serves it (the planner takes an index whose
-- expression is the statement's own, the functions' bodies written in), so a match compares the
-- rows as the program folds them instead of reading an index built under another case map.
CREATE SCHEMA IF NOT EXISTS tsql_unindexed;
CREATE OR REPLACE FUNCTION tsql_unindexed.bv_casefold(v text) RETURNS text
  LANGUAGE sql IMMUTABLE CALLED ON NULL INPUT PARALLEL SAFE AS $$ SELECT tsql.bv_casefold(v || '') $$;
CREATE OR REPLACE FUNCTION tsql_unindexed.bv_lower(v text) RETURNS text
  LANGUAGE sql IMMUTABLE CALLED ON NULL INPUT PARALLEL SAFE AS $$ SELECT tsql.bv_casefold(v || '') $$;
CREATE OR REPLACE FUNCTION tsql.charindex(sought text, v text, start integer DEFAULT 1) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE WHEN p = 0 THEN 0 ELSE p + s - 1 END
  FROM (SELECT greatest(start, 1) AS s) a, LATERAL (SELECT strpos(lower(substr(v, a.s)), lower(sought)) AS p) b $$;
CREATE OR REPLACE FUNCTION tsql.isnumeric(v text) RETURNS integer
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN v ~ '^\s*[-+]?[$]?(\d[\d,]*\.?\d*|\.\d+)([eEdD][-+]?\d+)?\s*$' THEN 1 ELSE 0 END $$;
CREATE OR REPLACE FUNCTION tsql.isnumeric(v numeric) RETURNS integer
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN v IS NULL THEN 0 ELSE 1 END $$;
CREATE OR REPLACE FUNCTION tsql.isdate(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN v IS NULL THEN 0 ELSE 1 END $$;
CREATE OR REPLACE FUNCTION tsql.isdate(v text) RETURNS integer
  LANGUAGE plpgsql STABLE SET datestyle = 'ISO, MDY' AS $$
BEGIN
  IF v IS NULL OR tsql.isnumeric(v) = 1 THEN RETURN 0; END IF;
  PERFORM trim(v)::timestamp;
  RETURN 1;
EXCEPTION WHEN others THEN
  RETURN 0;
END $$;

-- Dates. Dateparts arrive spelt out ('day', 'weekday', …) by the translator.
CREATE OR REPLACE FUNCTION tsql.year(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT extract(year FROM v)::integer $$;
CREATE OR REPLACE FUNCTION tsql.month(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT extract(month FROM v)::integer $$;
CREATE OR REPLACE FUNCTION tsql.day(v timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT extract(day FROM v)::integer $$;

CREATE OR REPLACE FUNCTION tsql.datepart(part text, v timestamp) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
  RETURN CASE part
    WHEN 'year' THEN extract(year FROM v) WHEN 'quarter' THEN extract(quarter FROM v)
    WHEN 'month' THEN extract(month FROM v) WHEN 'dayofyear' THEN extract(doy FROM v)
    WHEN 'day' THEN extract(day FROM v) WHEN 'weekday' THEN extract(dow FROM v) + 1
    WHEN 'week' THEN (extract(doy FROM v)::integer + extract(dow FROM date_trunc('year', v))::integer + 6) / 7
    WHEN 'hour' THEN extract(hour FROM v) WHEN 'minute' THEN extract(minute FROM v)
    WHEN 'second' THEN floor(extract(second FROM v))
    WHEN 'millisecond' THEN floor(extract(milliseconds FROM v))::integer % 1000
  END;
END $$;

CREATE OR REPLACE FUNCTION tsql.datename(part text, v timestamp) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE part WHEN 'month' THEN to_char(v, 'FMMonth') WHEN 'weekday' THEN to_char(v, 'FMDay')
              ELSE tsql.datepart(part, v)::text END $$;

CREATE OR REPLACE FUNCTION tsql.dateadd(part text, n double precision, v timestamp) RETURNS timestamp(3)
  LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  k integer := trunc(n);
BEGIN
  RETURN CASE part
    WHEN 'year' THEN v + make_interval(years => k) WHEN 'quarter' THEN v + make_interval(months => 3 * k)
    WHEN 'month' THEN v + make_interval(months => k) WHEN 'week' THEN v + make_interval(days => 7 * k)
    WHEN 'day' THEN v + make_interval(days => k) WHEN 'dayofyear' THEN v + make_interval(days => k)
    WHEN 'weekday' THEN v + make_interval(days => k) WHEN 'hour' THEN v + make_interval(hours => k)
    WHEN 'minute' THEN v + make_interval(mins => k) WHEN 'second' THEN v + make_interval(secs => k)
    WHEN 'millisecond' THEN v + k * interval '1 millisecond'
  END;
END $$;

-- DATEDIFF counts the boundaries of `part` crossed between a and b.
CREATE OR REPLACE FUNCTION tsql.datediff(part text, a timestamp, b timestamp) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
  RETURN CASE part
    WHEN 'year' THEN extract(year FROM b) - extract(year FROM a)
    WHEN 'quarter' THEN (extract(year FROM b) - extract(year FROM a)) * 4 + extract(quarter FROM b) - extract(quarter FROM a)
    WHEN 'month' THEN (extract(year FROM b) - extract(year FROM a)) * 12 + extract(month FROM b) - extract(month FROM a)
    WHEN 'week' THEN ((b::date - extract(dow FROM b)::integer) - (a::date - extract(dow FROM a)::integer)) / 7
    WHEN 'hour' THEN extract(epoch FROM date_trunc('hour', b) - date_trunc('hour', a))::bigint / 3600
    WHEN 'minute' THEN extract(epoch FROM date_trunc('minute', b) - date_trunc('minute', a))::bigint / 60
    WHEN 'second' THEN extract(epoch FROM date_trunc('second', b) - date_trunc('second', a))::bigint
    WHEN 'millisecond' THEN round(extract(epoch FROM b - a) * 1000)
    ELSE b::date - a::date
  END;
END $$;

-- + between texts whose types the translator could not see, and a date plus or minus days.
CREATE OR REPLACE FUNCTION tsql.concat_text(a text, b text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a || b $$;
CREATE OR REPLACE FUNCTION tsql.concat_citext(a citext, b citext) RETURNS citext
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT (a::text || b::text)::citext $$;
CREATE OR REPLACE FUNCTION tsql.add_days(v timestamp, n numeric) RETURNS timestamp(3)
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT (v + n * interval '1 day')::timestamp(3) $$;
CREATE OR REPLACE FUNCTION tsql.subtract_days(v timestamp, n numeric) RETURNS timestamp(3)
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT (v - n * interval '1 day')::timestamp(3) $$;

-- Created once: views that use an operator keep it from being dropped and made again.
DO $$
DECLARE
  op record;
BEGIN
  FOR op IN SELECT * FROM (VALUES
      ('+', 'text', 'text', 'tsql.concat_text'), ('+', 'citext', 'citext', 'tsql.concat_citext'),
      ('+', 'timestamp', 'numeric', 'tsql.add_days'), ('-', 'timestamp', 'numeric', 'tsql.subtract_days'))
      AS o(name, l, r, fn) LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = op.name
                     AND oprnamespace = 'tsql'::regnamespace
                     AND oprleft = op.l::regtype AND oprright = op.r::regtype) THEN
      EXECUTE format('CREATE OPERATOR tsql.%s (LEFTARG = %s, RIGHTARG = %s, FUNCTION = %s)', op.name, op.l, op.r, op.fn);
    END IF;
  END LOOP;
END $$;

-- SQL Server stores any non-zero value of a bit column as 1; PostgreSQL keeps a smallint as
-- written (Jet-minded text writes True as -1). The provider calls this after a table's
-- definition changes: a trigger then writes 1 for every non-zero value of the table's columns
-- declared bit (in tsql.declared_columns), or goes when there are none.
CREATE OR REPLACE FUNCTION tsql.sync_bit_values(tbl text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  rel regclass := to_regclass(quote_ident(tbl));
  ns text;
  fn text;
  body text := '';
  fires text := '';
  col text;
BEGIN
  IF rel IS NULL THEN RETURN; END IF;
  SELECT n.nspname INTO ns FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = rel;
  fn := 'bv_bits_' || rel::oid;
  FOR col IN SELECT d.column_name FROM tsql.declared_columns d
               JOIN pg_attribute a ON a.attrelid = rel AND a.attname = d.column_name AND NOT a.attisdropped
                                  AND a.atttypid = 'int2'::regtype
             WHERE d.table_name = tbl AND d.type = 'BIT' ORDER BY a.attnum LOOP
    body := body || format('IF NEW.%1$I <> 0 THEN NEW.%1$I := 1; END IF; ', col);
    fires := fires || CASE WHEN fires = '' THEN '' ELSE ' OR ' END || format('NEW.%1$I NOT IN (0, 1)', col);
  END LOOP;
  IF body = '' THEN
    IF EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = rel AND t.tgname = 'bv_bit_values') THEN
      EXECUTE format('DROP TRIGGER bv_bit_values ON %s', rel);
    END IF;
    RETURN;
  END IF;
  EXECUTE format('CREATE OR REPLACE FUNCTION %I.%I() RETURNS trigger LANGUAGE plpgsql AS %L', ns, fn,
                 'BEGIN ' || body || 'RETURN NEW; END');
  -- Only a row with a value to change runs the function: a row of 0s and 1s (most rows, and
  -- every row a bulk refresh writes) passes on the condition alone.
  EXECUTE format('CREATE OR REPLACE TRIGGER bv_bit_values BEFORE INSERT OR UPDATE ON %s FOR EACH ROW WHEN (%s) '
                 'EXECUTE FUNCTION %I.%I()', rel, fires, ns, fn);
END $$;

-- Drops the table's bit-value trigger, if it has one, and tells whether it had.
CREATE OR REPLACE FUNCTION tsql.drop_bit_values_trigger(rel regclass) RETURNS boolean LANGUAGE plpgsql AS $$
BEGIN
  IF rel IS NULL OR NOT EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = rel AND t.tgname = 'bv_bit_values') THEN
    RETURN false;
  END IF;
  EXECUTE format('DROP TRIGGER bv_bit_values ON %s', rel);
  RETURN true;
END $$;

-- A number assigned to a datetime column converts as SQL Server converts it (day numbers from
-- 1900-01-01, so 0 is 1900-01-01) where PostgreSQL would refuse: assignment casts from the number
-- types to timestamp (only in INSERT and UPDATE values, never in comparisons). Casts belong to the
-- database; one that exists is left, and a login that may not make them (they need the types'
-- owner) keeps PostgreSQL's refusal.
DO $$
DECLARE
  source text;
BEGIN
  FOREACH source IN ARRAY ARRAY['integer', 'numeric', 'double precision'] LOOP
    CONTINUE WHEN EXISTS (SELECT 1 FROM pg_cast WHERE castsource = source::regtype AND casttarget = 'timestamp'::regtype);
    BEGIN
      EXECUTE format('CREATE CAST (%s AS timestamp) WITH FUNCTION tsql.to_datetime(%s) AS ASSIGNMENT', source, source);
    EXCEPTION WHEN insufficient_privilege THEN
      NULL;
    END;
  END LOOP;
END $$;

-- The statement that makes the view `v` (named `nsp`.`relname`, with its options) again.
CREATE OR REPLACE FUNCTION tsql.view_statement(nsp name, relname name, options text[], v oid) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT format('CREATE VIEW %I.%I%s AS %s', nsp, relname,
                CASE WHEN options IS NULL THEN '' ELSE ' WITH (' || array_to_string(options, ', ') || ')' END,
                pg_get_viewdef(v))
$$;

-- The views that read `rel` (only its columns `cols`, when given), and the views over those,
-- outermost first (deepest reader first), each with the statement that makes it again.
CREATE OR REPLACE FUNCTION tsql.dependent_views(rel regclass, cols text[] DEFAULT NULL)
RETURNS TABLE (nsp text, view_name text, depth integer, definition text) LANGUAGE sql STABLE AS $$
  WITH RECURSIVE over(view, depth) AS (
      SELECT DISTINCT r.ev_class, 1 FROM pg_depend d JOIN pg_rewrite r ON r.oid = d.objid
       WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass
         AND d.refobjid = rel AND r.ev_class <> rel
         AND (cols IS NULL OR d.refobjsubid = ANY (ARRAY(SELECT a.attnum FROM pg_attribute a
                                                           WHERE a.attrelid = rel AND a.attname = ANY (cols))))
    UNION ALL
      SELECT r.ev_class, o.depth + 1 FROM over o JOIN pg_depend d ON d.refobjid = o.view
        JOIN pg_rewrite r ON r.oid = d.objid
       WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass AND r.ev_class <> o.view)
  -- Each view fetched by its oid (the LIMIT keeps the lookup per view): a caller's kept plan
  -- must not scan pg_class, which grows with every view dropped and made again.
  SELECT v.nspname::text, v.relname::text, o.depth, tsql.view_statement(v.nspname, v.relname, v.reloptions, o.view)
    FROM (SELECT over.view, max(over.depth)::integer AS depth FROM over GROUP BY over.view) o
   CROSS JOIN LATERAL (SELECT c.relname, c.reloptions, n.nspname FROM pg_class c
                         JOIN pg_namespace n ON n.oid = c.relnamespace
                        WHERE c.oid = o.view AND c.relkind = 'v' LIMIT 1) v
   ORDER BY o.depth DESC, v.relname
$$;

-- ALTER TABLE … ALTER COLUMN as SQL Server runs it: a column that views read can change type
-- there, while PostgreSQL refuses while any view depends on its table. The translator hands the
-- statement here: the views over the table (and the views over those) are kept, dropped from the
-- outermost in, the statement run, and the views made again from the innermost out, all within
-- the caller's statement, so a failure anywhere leaves every view as it was.
CREATE OR REPLACE FUNCTION tsql.alter_keeping_views(tbl text, statement text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  rel regclass := to_regclass(tbl);
  v record;
  kept text[] := '{}';
  made text;
BEGIN
  IF rel IS NULL THEN
    EXECUTE statement;  -- the server names the missing table
    RETURN;
  END IF;
  FOR v IN SELECT * FROM tsql.dependent_views(rel) LOOP
    kept := v.definition || kept;  -- innermost first
    EXECUTE format('DROP VIEW %I.%I', v.nsp, v.view_name);
  END LOOP;
  -- The bit-value trigger names the table's bit columns, which stops a change of their type;
  -- the provider makes it again after the definition, from the declarations it then holds.
  PERFORM tsql.drop_bit_values_trigger(rel);
  EXECUTE statement;
  FOREACH made IN ARRAY kept LOOP
    EXECUTE made;
  END LOOP;
END $$;

-- Late binding, as SQL Server binds a view that is not schema-bound: dropping a table, view or
-- column that views read never fails. The readers are set aside (their statements kept here in
-- the order they are to be made again, the views dropped); after every later definition the
-- provider calls tsql.create_pending_views(), which makes again those that compile (not after a
-- drop, which makes nothing compile).
CREATE TABLE IF NOT EXISTS tsql.pending_views (
  seq bigserial PRIMARY KEY,
  nsp text NOT NULL,
  view_name text NOT NULL,
  definition text NOT NULL,
  error text,
  UNIQUE (nsp, view_name));

CREATE OR REPLACE FUNCTION tsql.set_aside_views(rel regclass, cols text[] DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
  readers oid[];
  names text[] := '{}';
BEGIN
  -- The views reading `rel` (by column, or the relation less its own rule), from pg_depend's
  -- index; most drops have none.
  SELECT array_agg(DISTINCT r.ev_class) INTO readers FROM pg_depend d JOIN pg_rewrite r ON r.oid = d.objid
   WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass AND d.refobjid = rel
     AND r.ev_class <> rel
     AND (cols IS NULL OR d.refobjsubid = ANY (ARRAY(SELECT a.attnum FROM pg_attribute a
                                                       WHERE a.attrelid = rel AND a.attname = ANY (cols))));
  IF readers IS NULL THEN
    RETURN 0;
  END IF;
  -- Kept innermost first (the order they are made again: the insert numbers them in the
  -- select's order), then all dropped by one statement. The whole walk only when views read
  -- those readers; otherwise they are the lot, and none reads another.
  IF EXISTS (SELECT 1 FROM pg_depend d JOIN pg_rewrite r ON r.oid = d.objid
              WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass
                AND d.refobjid = ANY (readers) AND r.ev_class <> d.refobjid) THEN
    WITH kept AS (
      INSERT INTO tsql.pending_views (nsp, view_name, definition)
        SELECT d.nsp, d.view_name, d.definition FROM tsql.dependent_views(rel, cols) d ORDER BY d.depth, d.view_name
        ON CONFLICT (nsp, view_name) DO UPDATE SET definition = EXCLUDED.definition, error = NULL
        RETURNING format('%I.%I', nsp, view_name) AS name)
    SELECT coalesce(array_agg(k.name), '{}') INTO names FROM kept k;
  ELSE
    -- Each reader is fetched by its oid (the LIMIT keeps the lookup per reader): the session
    -- keeps this plan, and a join planned while pg_class was small would scan it whole, which
    -- grows with every view ever dropped and made again.
    WITH kept AS (
      INSERT INTO tsql.pending_views (nsp, view_name, definition)
        SELECT v.nspname, v.relname, tsql.view_statement(v.nspname, v.relname, v.reloptions, v.oid)
          FROM unnest(readers) AS r(oid)
          CROSS JOIN LATERAL (SELECT c.oid, c.relname, c.reloptions, n.nspname FROM pg_class c
                                JOIN pg_namespace n ON n.oid = c.relnamespace
                               WHERE c.oid = r.oid AND c.relkind = 'v' LIMIT 1) v
         ORDER BY v.relname
        ON CONFLICT (nsp, view_name) DO UPDATE SET definition = EXCLUDED.definition, error = NULL
        RETURNING format('%I.%I', nsp, view_name) AS name)
    SELECT coalesce(array_agg(k.name), '{}') INTO names FROM kept k;
  END IF;
  IF cardinality(names) > 0 THEN
    EXECUTE 'DROP VIEW IF EXISTS ' || array_to_string(names, ', ');
  END IF;
  RETURN cardinality(names);
END $$;

-- Makes again the kept views that compile now, in their order, passes until one makes none (a
-- view may read one kept after it). A view whose name was given a new definition meanwhile is
-- no longer waited for. Answers how many still wait. The usual case, every kept view compiling
-- in its order, is tried first as one block (one subtransaction, one delete); when any of them
-- fails, nothing of the block stays and the views are made one by one.
CREATE OR REPLACE FUNCTION tsql.create_pending_views() RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
  v record;
  script text;
  progress boolean := true;
  waiting integer;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM tsql.pending_views) THEN RETURN 0; END IF;
  BEGIN
    -- (A name made again meanwhile fails the block: the passes below forget it.) The rows go
    -- first, read by the same statement; a failure brings them back with the block. Their
    -- statements run as one text, as a script sends them: one call instead of one a view.
    WITH made AS (DELETE FROM tsql.pending_views RETURNING seq, definition)
    SELECT string_agg(definition, E';\n' ORDER BY seq) INTO script FROM made;
    EXECUTE script;
    RETURN 0;
  EXCEPTION WHEN others THEN
    NULL;
  END;
  WHILE progress LOOP
    progress := false;
    FOR v IN SELECT seq, nsp, view_name, definition FROM tsql.pending_views ORDER BY seq LOOP
      IF to_regclass(format('%I.%I', v.nsp, v.view_name)) IS NOT NULL THEN
        DELETE FROM tsql.pending_views WHERE seq = v.seq;
        CONTINUE;
      END IF;
      BEGIN
        EXECUTE v.definition;
        DELETE FROM tsql.pending_views WHERE seq = v.seq;
        progress := true;
      EXCEPTION WHEN others THEN
        UPDATE tsql.pending_views SET error = SQLERRM WHERE seq = v.seq;
      END;
    END LOOP;
  END LOOP;
  SELECT count(*) INTO waiting FROM tsql.pending_views;
  RETURN waiting;
END $$;

-- The one error of dropping what is not there (42P01 whatever the kind of object).
CREATE OR REPLACE FUNCTION tsql.raise_not_found(kind text, name text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = '42P01',
    MESSAGE = CASE WHEN kind = 'column' THEN name  -- the server's own message names the column
                   ELSE format('Cannot drop the %s ''%s'', because it does not exist or you do not have permission.',
                               kind, name) END;
END $$;

-- DROP VIEW, DROP TABLE and DROP PROCEDURE as SQL Server runs them. `kind` is 'view', 'table' or
-- 'procedure' (a stored query kept as a view, or a function: the procedures are functions
-- here); `name` as the statement wrote it ("dbo.v", "\"dbo\".\"v\"", "v"). A view waiting to be
-- made again is dropped by forgetting it. `missing_ok` is DROP … IF EXISTS.
CREATE OR REPLACE FUNCTION tsql.drop_object(kind text, name text, missing_ok boolean DEFAULT false) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  parts text[] := parse_ident(name);
  rel regclass := to_regclass(name);
  relkind "char";
  routine record;
  dropped boolean := false;
BEGIN
  IF rel IS NOT NULL THEN
    SELECT c.relkind INTO relkind FROM pg_class c WHERE c.oid = rel;
    IF (kind = 'table' AND relkind IN ('r', 'p')) OR (kind <> 'table' AND relkind = 'v') THEN
      BEGIN
        EXECUTE format('DROP %s %s', CASE WHEN relkind = 'v' THEN 'VIEW' ELSE 'TABLE' END, rel);
      EXCEPTION WHEN dependent_objects_still_exist THEN
        PERFORM tsql.set_aside_views(rel);
        EXECUTE format('DROP %s %s', CASE WHEN relkind = 'v' THEN 'VIEW' ELSE 'TABLE' END, rel);
      END;
      RETURN;
    END IF;
  END IF;
  IF kind <> 'table' THEN
    DELETE FROM tsql.pending_views p
     WHERE p.view_name = parts[array_length(parts, 1)]
       AND (array_length(parts, 1) = 1 OR p.nsp = parts[array_length(parts, 1) - 1]);
    IF FOUND THEN RETURN; END IF;
  END IF;
  IF kind = 'procedure' THEN
    FOR routine IN
      SELECT p.oid::regprocedure AS signature FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
       WHERE p.proname = parts[array_length(parts, 1)]
         AND (CASE WHEN array_length(parts, 1) > 1 THEN n.nspname = parts[array_length(parts, 1) - 1]
                   ELSE n.nspname IN ('dbo', 'public') END)
    LOOP
      EXECUTE format('DROP ROUTINE %s', routine.signature);
      dropped := true;
    END LOOP;
    IF dropped THEN RETURN; END IF;
  END IF;
  IF NOT missing_ok THEN PERFORM tsql.raise_not_found(kind, name); END IF;
END $$;

-- ALTER TABLE t DROP COLUMN a, b as SQL Server runs it: the views that read those columns are set
-- aside (late binding, above); a table or column that is not there is the one not-found error.
-- The columns come as the statement names them (quoted or not).
CREATE OR REPLACE FUNCTION tsql.drop_columns(tbl text, written text[], statement text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  rel regclass := to_regclass(tbl);
  cols text[] := ARRAY(SELECT (parse_ident(w))[1] FROM unnest(written) w);
  missing text;
  had_trigger boolean;
BEGIN
  IF rel IS NULL THEN PERFORM tsql.raise_not_found('table', tbl); END IF;
  -- A column that is not there is found before anything is set aside, in the server's own words;
  -- catching the statement's error instead would cost a subtransaction on every drop.
  SELECT col INTO missing FROM unnest(cols) col
   WHERE NOT EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = rel AND a.attname = col AND NOT a.attisdropped)
   LIMIT 1;
  IF missing IS NOT NULL THEN
    PERFORM tsql.raise_not_found('column', format('column "%s" of relation "%s" does not exist', missing,
                                                  (SELECT c.relname FROM pg_class c WHERE c.oid = rel)));
  END IF;
  -- The readers are looked up first (an index probe of pg_depend answers most columns, which
  -- have none): a statement refused for its dependents, and its error, cost more than the probe.
  PERFORM tsql.set_aside_views(rel, cols);
  had_trigger := tsql.drop_bit_values_trigger(rel);
  EXECUTE statement;
  -- The table's bit-value trigger, which names its bit columns (and would stop their drop), is
  -- made again here, in the same round trip (the provider does it after every other
  -- definition), where the provider keeps its table of declarations. A table without the
  -- trigger has no bit column for it to name.
  IF had_trigger AND to_regclass('tsql.declared_columns') IS NOT NULL THEN
    PERFORM tsql.sync_bit_values(c.relname::text) FROM pg_class c WHERE c.oid = rel;
  END IF;
END $$;

-- SET IDENTITY_INSERT t OFF: SQL Server's identity goes on after the highest value inserted
-- into it by hand; PostgreSQL's sequence knows nothing of them, so it is moved past them here.
CREATE OR REPLACE FUNCTION tsql.identity_insert_off(tbl text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  rel regclass := to_regclass(tbl);
  col text;
  top bigint;
BEGIN
  IF rel IS NULL THEN RAISE EXCEPTION 'Invalid object name ''%''.', tbl USING ERRCODE = '42P01'; END IF;
  FOR col IN SELECT attname FROM pg_attribute WHERE attrelid = rel AND attidentity <> '' AND NOT attisdropped LOOP
    EXECUTE format('SELECT max(%I) FROM %s', col, rel) INTO top;
    IF top IS NOT NULL THEN
      PERFORM setval(pg_get_serial_sequence(rel::text, col), top, true);
    END IF;
  END LOOP;
END $$;

-- SQL Server's sysobjects over this database's catalogue, so that reads of it (IF EXISTS … DROP,
-- counts, the user-table list) run as queries: the tables and views of dbo and public ('U',
-- 'V') and their primary-key, unique, foreign-key and check constraints ('PK', 'UQ', 'F', 'C',
-- parent_obj naming the table). Names compare without regard to case, as SQL Server's do.
CREATE OR REPLACE VIEW tsql.sysobjects AS
  SELECT (c.oid::bigint & 2147483647)::integer AS id, c.relname::citext AS name,
         (CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END)::citext AS xtype,
         (CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END)::citext AS type,
         1 AS uid, 0 AS parent_obj, NULL::timestamp(3) AS crdate, 0 AS category
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
   WHERE n.nspname IN ('dbo', 'public') AND c.relkind IN ('r', 'p', 'v')
  UNION ALL
  SELECT (k.oid::bigint & 2147483647)::integer, k.conname::citext, x.t, x.t, 1,
         (k.conrelid::bigint & 2147483647)::integer, NULL::timestamp(3), 0
    FROM pg_constraint k JOIN pg_namespace n ON n.oid = k.connamespace
   CROSS JOIN LATERAL (SELECT (CASE k.contype WHEN 'p' THEN 'PK' WHEN 'u' THEN 'UQ' WHEN 'f' THEN 'F' ELSE 'C' END)::citext
                       AS t) x
   WHERE n.nspname IN ('dbo', 'public') AND k.contype IN ('p', 'u', 'f', 'c');

-- Beside every index whose first column is a citext column, an index over the column's lower
-- case in byte order: translated LIKEs on a column read `lower(col::text) LIKE lower(p)`, and
-- with it a search for a prefix walks the matching rows instead of the table. One per column,
-- named <table>_<column>_prefix; made where missing (a database older than this rule, an index
-- just created), each on its own so that one refused (no right on the table) stops no other.
-- Answers how many were made.
CREATE OR REPLACE FUNCTION tsql.add_prefix_indexes() RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
  r record;
  made integer := 0;
BEGIN
  FOR r IN
    SELECT DISTINCT n.nspname AS nsp, c.relname AS tbl, a.attname AS col,
           left(c.relname || '_' || a.attname, 55) || '_prefix' AS idx
      FROM pg_index i
      JOIN pg_class c ON c.oid = i.indrelid
      JOIN pg_namespace n ON n.oid = c.relnamespace
      JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]
      JOIN pg_type t ON t.oid = a.atttypid
     WHERE t.typname = 'citext' AND c.relkind = 'r' AND n.nspname IN ('dbo', 'public')
  LOOP
    -- A prefix index of an older form (over lower(), which folds as the locale does) is made again.
    CONTINUE WHEN to_regclass(format('%I.%I', r.nsp, r.idx)) IS NOT NULL
              AND pg_get_indexdef(to_regclass(format('%I.%I', r.nsp, r.idx))) LIKE '%bv_casefold(%';
    BEGIN
      EXECUTE format('DROP INDEX IF EXISTS %I.%I', r.nsp, r.idx);
      EXECUTE format('CREATE INDEX %I ON %I.%I (tsql.bv_casefold(%I::text) text_pattern_ops)', r.idx, r.nsp, r.tbl, r.col);
      made := made + 1;
    EXCEPTION WHEN insufficient_privilege OR duplicate_table THEN
      NULL;
    END;
  END LOOP;
  RETURN made;
END $$;
SELECT tsql.add_prefix_indexes();
