-- session: Common, PriceListCommon
-- The presentations of hotel :Hotel in market :Market, which the INVIA worker puts into the
-- price list's hotel reference: the names of the hotel's facilities joined by ";" (in facility
-- order, at most 8000 characters; empty when it has none), then one Presentation per HTML text
-- of the market other than the general one, in record order, with its category's local name
-- (else the category's name). Names and texts lose the characters that XML 1.0 forbids (else
-- the statement would fail on them); each text becomes a CDATA section, a "]]>" inside it split
-- over two sections so that it reads back the same. The root is always there.
with Texts as (
  select null::integer as ID, null::text as Name,
         (select left(coalesce(string_agg(coalesce(f.Name, ''), ';' order by hf.FacNo), ''), 8000)
          from HotelFacility hf
          left join Facility f on f.RecId = hf.FacNo
          where hf.Hotel = :Hotel) as Body
  union all
  select p.RecID, coalesce(dbo.FindLocalName(tc.NameID, p.Market), tc.Name),
         coalesce(p.PresTextLUMO, '')
  from HotelPres p
  left join lateral (select c.Name, c.NameID from HotelTextCat c
                     where c.Code = p.TextCat order by c.NameID nulls last limit 1) tc on true
  where p.Hotel = :Hotel and p.Market = :Market and p.TextCat <> 'GENERAL' and p.TextType = 'H'
),
Clean as (
  select t.ID,
         regexp_replace(t.Name, '[\x01-\x08\x0B\x0C\x0E-\x1F\uFFFE\uFFFF]', '', 'g') as Name,
         xmlparse(content '<![CDATA['
                  || replace(regexp_replace(t.Body, '[\x01-\x08\x0B\x0C\x0E-\x1F\uFFFE\uFFFF]',
                                            '', 'g'),
                             ']]>', ']]]]><![CDATA[>')
                  || ']]>') as Body
  from Texts t
)
select xmlelement(name "Presentations",
         (select c.Body from Clean c where c.ID is null),
         (select xmlagg(xmlelement(name "Presentation",
                          xmlattributes(c.ID as "ID", c.Name as "name"), c.Body)
                        order by c.ID)
          from Clean c where c.ID is not null)) as "Presentations"
